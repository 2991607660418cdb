// Two sample flight plans per region in the region's plan folder, built from the generated
// nav-aid files through the program's own plan editing and written by its own ".Pln"
// writer, then loaded back through its reader before they count.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "navigation/FlightPlan.h"
#include "tools/datagen/DataGen.h"
#include "tools/navdata/NavAidImages.h"

namespace datagen {

namespace {

struct SampleNode {
  int32_t type;
  const char* ident;
};

struct SamplePlan {
  worlddesc::Region region;
  int32_t cruiseFeet;
  int16_t ifr;
  std::vector<SampleNode> nodes;
};

const SamplePlan kSamples[] = {
    // Across the Bay to the north, and down the valley to the coast.
    {worlddesc::Region::NorthAmerica,
     5500,
     0,
     {{plannode::kAirport, "KSFO"},
      {plannode::kVor, "SFO"},
      {plannode::kVor, "SGD"},
      {plannode::kAirport, "KSTS"}}},
    {worlddesc::Region::NorthAmerica,
     7000,
     1,
     {{plannode::kAirport, "KSJC"},
      {plannode::kVor, "SJC"},
      {plannode::kVor, "SNS"},
      {plannode::kAirport, "KMRY"}}},
    // Around Paris: south-west round to the north, and east to the south.
    {worlddesc::Region::Europe,
     4500,
     0,
     {{plannode::kAirport, "LFPO"},
      {plannode::kVor, "RBT"},
      {plannode::kVor, "PON"},
      {plannode::kVor, "BVS"},
      {plannode::kAirport, "LFOB"}}},
    {worlddesc::Region::Europe,
     6000,
     1,
     {{plannode::kAirport, "LFPG"},
      {plannode::kVor, "CLM"},
      {plannode::kVor, "MEL"},
      {plannode::kAirport, "LFPY"}}},
};

bool SamePoints(const FlightPlan& a, const FlightPlan& b) {
  if (a.GetNodeCount() != b.GetNodeCount()) return false;
  for (int i = 0; i < a.GetNodeCount(); ++i) {
    const FlightPlanNode &x = a.GetNode(i), &y = b.GetNode(i);
    if (std::strcmp(x.ident, y.ident) != 0 || x.type != y.type || x.frequency != y.frequency ||
        x.x != y.x || x.z != y.z || x.elevation != y.elevation) {
      return false;
    }
  }
  return a.GetCruiseAltitude() == b.GetCruiseAltitude() && a.IsIfr() == b.IsIfr();
}

bool EmitPlan(Context& context, const SamplePlan& sample) {
  navdata::NavAidImages images;
  if (!navdata::BuildNavAidImages(sample.region, &images) ||
      !navdata::ParseNavAidImages(images, &gNavAidDatabase)) {
    return false;
  }
  FlightPlan plan;
  for (const SampleNode& node : sample.nodes) {
    if (!plan.InsertNode(node.type, node.ident, plan.GetNodeCount()) ||
        (plan.GetNode(plan.GetCurrentNode()).x == 0 &&
         plan.GetNode(plan.GetCurrentNode()).z == 0)) {
      std::fprintf(stderr, "flight plans: %s is not in the nav-aid files\n", node.ident);
      return false;
    }
  }
  plan.SetCurrentNode(0);
  plan.SetCruiseAltitude(sample.cruiseFeet);
  plan.SetIFR(sample.ifr);
  // Made for the start-up flight's 172R, so opening it keeps the aircraft flying.
  plan.SetAircraftType(5);
  plan.SetDepartureRadius(10);
  plan.SetDestinationRadius(10);
  PlanEnviron environ;
  environ.hour = 0xFF;  // no time of day of its own
  environ.minute = 0xFF;
  environ.course = -1;
  plan.SetEnviron(environ);
  const std::string name =
      std::string(sample.nodes.front().ident) + "to" + sample.nodes.back().ident + ".Pln";
  std::string path = context.ProgramPath(std::string("FlightPlans/") +
                                         navdata::RegionSetName(sample.region) + "/" + name);
  // The settings file takes a name with a backslash as a path of its own.
  path[path.find_last_of('/')] = '\\';
  std::remove(path.c_str());
  if (!plan.SaveFile(path.c_str())) {
    std::fprintf(stderr, "flight plans: cannot write %s\n", name.c_str());
    return false;
  }
  FlightPlan back;
  if (back.LoadFile(path.c_str()) != PlanLoadResult::kLoaded || !SamePoints(plan, back)) {
    std::fprintf(stderr, "flight plans: %s does not read back as written\n", name.c_str());
    return false;
  }
  return true;
}

bool EmitFlightPlans(Context& context) {
  bool ok = true;
  for (const SamplePlan& sample : kSamples) ok = EmitPlan(context, sample) && ok;
  gNavAidDatabase.FreeAll();
  return ok;
}

}  // namespace

}  // namespace datagen

KESTRO_DATAGEN_EMITTER("flight-plans", 21, datagen::EmitFlightPlans);

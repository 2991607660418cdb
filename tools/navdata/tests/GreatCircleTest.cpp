// Distances and bearings between the generated stations, as the radios measure them in the
// world's flat frame, against the ellipsoid's geodesics as GeographicLib computes them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "navigation/MapProjection.h"
#include "navigation/NavRadios.h"
#include "tools/navdata/NavAidImages.h"

namespace {

using namespace worlddesc;

constexpr double kConeConstant = 0.63049996;

struct Pair {
  GeoPoint a, b;
  std::string name;
};

struct Geodesic {
  double metres;
  double midAzimuth;  // degrees true at the midpoint
  double midLatitude;
  double midLongitude;  // east positive
};

// One line per pair: "lat1 lon1 lat2 lon2"; the answer one line each: "s12 azimuth lat lon"
// (the length, and the azimuth and place at the midpoint).
bool RunGeographicLib(const std::vector<Pair>& pairs, std::vector<Geodesic>* out) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  const std::string input = dir + "/kestro_geodesic_in.txt";
  const std::string output = dir + "/kestro_geodesic_out.txt";
  {
    std::ofstream f(input);
    f.precision(12);
    for (const Pair& p : pairs)
      f << p.a.latitude << ' ' << p.a.longitude << ' ' << p.b.latitude << ' ' << p.b.longitude
        << '\n';
  }
  const std::string script =
      "import sys\n"
      "from geographiclib.geodesic import Geodesic\n"
      "g = Geodesic.WGS84\n"
      "out = open(sys.argv[2], 'w')\n"
      "for line in open(sys.argv[1]):\n"
      "    a, b, c, d = map(float, line.split())\n"
      "    r = g.Inverse(a, b, c, d)\n"
      "    m = g.Direct(a, b, r['azi1'], r['s12'] / 2)\n"
      "    out.write('%.6f %.9f %.9f %.9f\\n' % (r['s12'], m['azi2'], m['lat2'], m['lon2']))\n";
  const std::string scriptPath = dir + "/kestro_geodesic.py";
  std::ofstream(scriptPath) << script;
  const std::string command =
      "/usr/bin/python3 " + scriptPath + " " + input + " " + output + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return false;
  std::ifstream f(output);
  Geodesic g;
  while (f >> g.metres >> g.midAzimuth >> g.midLatitude >> g.midLongitude) out->push_back(g);
  return out->size() == pairs.size();
}

std::vector<Pair> StationPairs(const RegionData& region) {
  std::vector<Pair> pairs;
  for (size_t i = 0; i < region.vors.size(); ++i) {
    for (size_t j = i + 1; j < region.vors.size(); ++j) {
      const Vor& a = region.vors[i];
      const Vor& b = region.vors[j];
      pairs.push_back({{a.latitude, a.longitude},
                       {b.latitude, b.longitude},
                       std::string(a.ident) + "-" + b.ident});
    }
  }
  return pairs;
}

// The radios' nautical mile is the world distance over 256 x 3.2808 / 5280 / 1.15.
double RadioNm(double worldUnits) { return worldUnits / 256.0 * 3.2808 / 5280.0 / 1.15; }

// World units per metre at a place, from the projection itself over 100 m of latitude.
double PointScale(double latitude, double longitudeEast) {
  int32_t x0, z0, x1, z1;
  const double dLat = 100.0 / 111132.954;  // about 100 m of the ellipsoid's meridian
  navdata::ProjectPoint({latitude - dLat / 2, longitudeEast}, &x0, &z0);
  navdata::ProjectPoint({latitude + dLat / 2, longitudeEast}, &x1, &z1);
  const double phi = latitude * 3.14159265358979 / 180;
  const double metresPerDegree =
      111132.954 - 559.822 * std::cos(2 * phi) + 1.175 * std::cos(4 * phi);
  return std::hypot(double(x1) - x0, double(z1) - z0) / 256.0 / (dLat * metresPerDegree);
}

TEST(GreatCircle, StationDistancesAndBearingsMatchTheEllipsoid) {
  for (Region id : {Region::NorthAmerica, Region::Europe}) {
    const RegionData& region = GetRegion(id);
    SCOPED_TRACE(region.name);
    const std::vector<Pair> pairs = StationPairs(region);
    std::vector<Geodesic> geodesics;
    if (!RunGeographicLib(pairs, &geodesics))
      GTEST_SKIP() << "python3-geographiclib is not installed";
    navdata::UseRegionProjection(id);
    const double centralMeridian = id == Region::Europe ? -90.0 : 0.0;
    for (size_t i = 0; i < pairs.size(); ++i) {
      int32_t ax, az, bx, bz;
      navdata::ProjectPoint(pairs[i].a, &ax, &az);
      navdata::ProjectPoint(pairs[i].b, &bx, &bz);
      const double dx = static_cast<double>(bx) - ax;
      const double dz = static_cast<double>(bz) - az;
      // The flat frame measures the geodesic times the cone's scale at the midpoint, to
      // the DME's tenth of a mile; the scale itself stays within 1.5 percent of true here.
      const double scale = PointScale(geodesics[i].midLatitude, geodesics[i].midLongitude);
      EXPECT_NEAR(scale, 1.0, 0.015) << pairs[i].name;
      const double nm = RadioNm(std::hypot(dx, dz));
      const double expectedNm = RadioNm(geodesics[i].metres * 256.0 * scale);
      EXPECT_NEAR(nm, expectedNm, 0.05) << pairs[i].name;
      // The world's north is the cone's: true bearings turn by the convergence there.
      const double theta = (89.5 - (-geodesics[i].midLongitude - centralMeridian)) * kConeConstant;
      const double expected = geodesics[i].midAzimuth - theta;
      const double got =
          nav::FixedAtan2(static_cast<int32_t>(dx / 4), static_cast<int32_t>(dz / 4)) * 360.0 /
          65536.0;
      EXPECT_NEAR(std::remainder(got - expected, 360.0), 0.0, 0.1) << pairs[i].name;
    }
  }
  ResetMapProjection();
}

}  // namespace

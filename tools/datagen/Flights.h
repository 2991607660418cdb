// Where the start-up flights place the aircraft.
#pragma once

namespace datagen {

struct RunwayStart {
  const char* airport;
  const char* runway;
  double latitude, longitude;  // the threshold, degrees
  double headingTrue;          // degrees
  int elevationFeet;
};

// The runway of a region's start-up flight: 0 North America, 1 Europe.
RunwayStart StartupRunway(int region);

}  // namespace datagen

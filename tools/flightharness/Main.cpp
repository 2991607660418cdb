// kestro_flightharness FLIGHT SECONDS [--every SECONDS] [--at SECONDS:CONTROL=VALUE]...
//
// Loads the [Aircraft] section of a saved flight, runs the flight model for the simulated
// seconds with the scripted inputs, and prints a state line at the start, every given
// interval (default 1 second) and at the end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "aircraft/flightmodel/FlightSession.h"

namespace {

void Usage(FILE* out) {
  std::fputs(
      "usage: kestro_flightharness FLIGHT SECONDS [--every SECONDS] "
      "[--at SECONDS:CONTROL=VALUE]...\n"
      "controls: throttle (0-127), elevator, aileron, rudder (-32768-32767, elevator "
      "positive pulls),\n"
      "          flaps (notch), brakes (0-127), parkbrake (0/1), crashdetect (0/1)\n",
      out);
}

bool ParseInput(const char* text, ScriptedInput& input) {
  const char* colon = std::strchr(text, ':');
  const char* equals = colon ? std::strchr(colon, '=') : nullptr;
  if (!colon || !equals || equals == colon + 1) return false;
  char* end = nullptr;
  input.seconds = std::strtod(text, &end);
  if (end != colon || input.seconds < 0) return false;
  input.control.assign(colon + 1, equals);
  input.value = static_cast<int>(std::strtol(equals + 1, &end, 10));
  return *end == '\0' && end != equals + 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    Usage(stdout);
    return 0;
  }
  if (argc < 3) {
    Usage(stderr);
    return 2;
  }
  char* end = nullptr;
  double seconds = std::strtod(argv[2], &end);
  if (*end != '\0' || seconds < 0) {
    std::fprintf(stderr, "kestro_flightharness: \"%s\" is not a number of seconds\n", argv[2]);
    return 2;
  }
  double every = 1.0;
  std::vector<ScriptedInput> inputs;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc) {
      every = std::strtod(argv[++i], &end);
      if (*end != '\0' || every <= 0) {
        std::fprintf(stderr, "kestro_flightharness: bad interval \"%s\"\n", argv[i]);
        return 2;
      }
    } else if (std::strcmp(argv[i], "--at") == 0 && i + 1 < argc) {
      ScriptedInput input;
      if (!ParseInput(argv[++i], input)) {
        std::fprintf(stderr, "kestro_flightharness: bad input \"%s\"\n", argv[i]);
        return 2;
      }
      inputs.push_back(input);
    } else {
      Usage(stderr);
      return 2;
    }
  }
  // The flight is named as the shell that started us sees it, not beside the program.
  std::error_code ignored;
  std::string flight = std::filesystem::absolute(argv[1], ignored).string();
  FlightSession session;
  if (flight.empty() || !session.Load(flight)) {
    std::fprintf(stderr, "kestro_flightharness: cannot open flight \"%s\"\n", argv[1]);
    return 1;
  }
  session.Schedule(inputs);
  std::printf("%s\n", session.StateLine().c_str());
  double next = every;
  session.RunUntil(seconds, [&](const FlightSession& s) {
    if (s.Seconds() + 1e-9 < next) return;
    std::printf("%s\n", s.StateLine().c_str());
    next += every;
  });
  std::printf("%s\n", session.StateLine().c_str());
  return 0;
}

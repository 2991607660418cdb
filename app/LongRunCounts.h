// The counts a long run watches for growth: blocks of the engine's pools, streams open in
// the volumes, sound buffers and display surfaces alive. Printed by the headless script's
// "sample" step.
#pragma once

#include <string>

std::string LongRunCounts();
void InstallLongRunCounts();

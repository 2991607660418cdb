// The redirection table that helpArray.cpp fills: composed keys whose text is another's.
#pragma once

#include <cstdint>

struct HelpRedirection {
  uint32_t composedKey;
  uint32_t textKey;
};
// Ends with a pair of zeros.
extern const HelpRedirection gHelpRedirections[];

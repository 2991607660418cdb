// The GPS receiver's texts from the language pack, loaded once per pack.
#pragma once

#include <cstdint>

#include "resources/common/ids.h"

namespace gps {
// The text of a string id of the current pack; empty when the pack has none.
const char* GpsText(uint32_t id);
}  // namespace gps

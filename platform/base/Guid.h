// A 16-byte class, interface or effect identifier, as the system's components name them.
#pragma once

#include <cstdint>

namespace plat {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0, data3 = 0;
  uint8_t data4[8] = {};
  bool operator==(const Guid& other) const = default;
};
static_assert(sizeof(Guid) == 16, "an identifier is 16 bytes");

}  // namespace plat

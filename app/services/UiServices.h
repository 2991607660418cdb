// What the shell uses of the UI framework beyond its dialogs: the current pack's texts.
#pragma once

#include <cstdint>
#include <string>

namespace svc {

// A text of the current language pack; empty when the pack lacks it.
std::string PackText(uint32_t id);

}  // namespace svc

// SDL keyboard events as the system's virtual keys. Letters and digits follow the host's
// layout (the key's symbol); every other key follows its position (the scan code). The
// keypad gives digits only while the logical NumLock is on (and Shift is not held): this
// platform's NumLock toggle, not the host's, decides, so the simulation can hold it off.
#pragma once

#include <cstdint>

#include "platform/backend/Host.h"

namespace plat {

// scancode is an SDL_Scancode, keycode an SDL_Keycode; vk 0 when the key has no code.
HostKey TranslateSdlKey(int scancode, int keycode, bool numLock, bool shift);
// A UTF-8 character as Windows-1252 (0 when it has none there).
uint8_t Utf8ToCp1252(const char* text, int* bytesUsed);

}  // namespace plat

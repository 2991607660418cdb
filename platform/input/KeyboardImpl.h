// Inside the platform: the keyboard tables the message queue uses.
#pragma once

#include <cstdint>

#include "platform/backend/Host.h"

namespace plat::win {

// A virtual key with the scan code and extended flag of its key on a standard keyboard.
HostKey KeyForVirtualKey(uint8_t vk);
// Physical key state as events arrive (GetAsyncKeyState).
void UpdateAsyncKey(const HostKey& key, bool down);
// The character a key gives on the US layout (0 for none): what TranslateMessage posts.
uint8_t KeyToCharacter(uint8_t vk, bool shift, bool ctrl, bool capsLock);

}  // namespace plat::win

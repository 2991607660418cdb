// The radio and ATC key commands: the COM radios and the transponder tuned from the
// keyboard, and the requests to the air traffic controller. Each is a key-table handler.
#pragma once

#include <cstdint>

struct KeyBinding;

// The radio the tuning keys tune: 0 COM1, 1 COM2, 2 the transponder.
extern int32_t gTunedRadio;

namespace keycmd {
void AtcCloseTraffic(const KeyBinding&);
void AtcGoAround(const KeyBinding&);
void AtcCancel(const KeyBinding&);
void AtcRepeat(const KeyBinding&);
void AtcTouchAndGo(const KeyBinding&);
void AtcNewAltitude(const KeyBinding&);
void AtcNewRunway(const KeyBinding&);
void AtcAutoTaxi(const KeyBinding&);
void Comm1(const KeyBinding&);
void Comm2(const KeyBinding&);
void Transponder(const KeyBinding&);
void ToggleIdent(const KeyBinding&);
void ToggleVfr(const KeyBinding&);
void CommFlipStandby(const KeyBinding&);
void CommMHzDown(const KeyBinding&);
void CommMHzUp(const KeyBinding&);
void CommKHzDown(const KeyBinding&);
void CommKHzUp(const KeyBinding&);
void CyclePcl(const KeyBinding&);
}  // namespace keycmd

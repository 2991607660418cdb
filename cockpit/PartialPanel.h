// The partial panel: the instrument-failure training aid that covers any of the six primary
// flight instruments, so that the pilot flies on the rest. A covered instrument is still
// computed; its draw shows the cover. Saved flights keep the covers in [PartialPanel].
#pragma once

class SettingsFile;

// The heading card is a class of its own; its owner reaches its hidden flag through these.
// Without them the flag is kept here.
struct HeadingCardCover {
  int (*isHidden)() = nullptr;
  void (*setHidden)(int value) = nullptr;
};
HeadingCardCover& GetHeadingCardCover();

namespace PartialPanel {

enum Instrument {
  kAltimeter,
  kAirspeed,
  kAttitude,
  kHeading,
  kTurnCoordinator,
  kVerticalSpeed,
  kCount
};
const char* KeyOf(int instrument);
int IsHidden(int instrument);
// Sets the flag and marks the instrument for a redraw.
void SetHidden(int instrument, int value);
// Reads [PartialPanel]; a missing section or key uncovers. Returns 1.
int Load(const SettingsFile& file);
// Writes the six flags as the reader reads them; false when a write failed.
bool Save(const SettingsFile& file);
// Loading a Bonanza, Baron, King Air or jet uncovers all six.
void ClearForType(int type);

}  // namespace PartialPanel

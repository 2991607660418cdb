/*
 * Passes the cover flags of the six instruments between the settings section, the gauge objects
 * and the heading card. Five flags live in their gauges, found through GaugeOf; the heading's goes
 * through the card's hooks, with a local copy to fall back on. Load, Save and ClearForType are
 * loops over the single-instrument calls.
 */
#include "cockpit/PartialPanel.h"

#include "app/SettingsFile.h"
#include "cockpit/PanelGauge.h"

namespace {

constexpr const char* kSection = "PartialPanel";
// In the order the section is read.
constexpr const char* kKeys[PartialPanel::kCount] = {"altHide",  "asHide", "attHide",
                                                     "headHide", "tcHide", "vsiHide"};

HeadingCardCover gCardCover;
int gCardHidden = 0;

PanelGauge* GaugeOf(int instrument) {
  switch (instrument) {
    case PartialPanel::kAltimeter:
      return &gAltimeterGauge;
    case PartialPanel::kAirspeed:
      return &gAirspeedGauge;
    case PartialPanel::kAttitude:
      return &gAttitudeGauge;
    case PartialPanel::kTurnCoordinator:
      return &gTurnCoordinatorGauge;
    case PartialPanel::kVerticalSpeed:
      return &gVerticalSpeedGauge;
    default:
      return nullptr;
  }
}

}  // namespace

HeadingCardCover& GetHeadingCardCover() { return gCardCover; }

namespace PartialPanel {

const char* KeyOf(int instrument) {
  return instrument >= 0 && instrument < kCount ? kKeys[instrument] : nullptr;
}

int IsHidden(int instrument) {
  if (instrument == kHeading) return gCardCover.isHidden ? gCardCover.isHidden() : gCardHidden;
  PanelGauge* g = GaugeOf(instrument);
  return g ? g->IsHidden() : 0;
}

void SetHidden(int instrument, int value) {
  if (instrument == kHeading) {
    // The local copy is written even with a hook installed; IsHidden reads it only while there is
    // no isHidden hook.
    gCardHidden = value;
    if (gCardCover.setHidden) gCardCover.setHidden(value);
    return;
  }
  if (PanelGauge* g = GaugeOf(instrument)) g->SetHidden(value);
}

int Load(const SettingsFile& file) {
  for (int i = 0; i < kCount; ++i) SetHidden(i, file.GetInt(kSection, kKeys[i], 0));
  return 1;
}

bool Save(const SettingsFile& file) {
  bool ok = true;
  // PutInt stands to the left of ok, so a failed write does not keep the later keys from being
  // tried.
  for (int i = 0; i < kCount; ++i) ok = file.PutInt(kSection, kKeys[i], IsHidden(i)) && ok;
  return ok;
}

void ClearForType(int type) {
  // A type outside 1 to 4 leaves the covers as they are.
  if (type < 1 || type > 4) return;
  for (int i = 0; i < kCount; ++i) SetHidden(i, 0);
}

}  // namespace PartialPanel

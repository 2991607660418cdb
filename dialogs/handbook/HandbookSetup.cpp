/*
 * Connects the handbook to the running program through the chain of world-member services. A link
 * of that chain makes, destroys and draws the one PilotHandbook and passes other members and
 * duties to the next link. The HandbookHost methods answer the book's questions from the world,
 * the scenery and the cockpit. InstallHandbook must run before the world asks for its members, and
 * GetHandbook gives null until the handbook has been created.
 */
#include "dialogs/handbook/HandbookSetup.h"

#include <memory>

#include "app/MainWindow.h"
#include "app/World.h"
#include "app/display/MouseCursor.h"
#include "app/services/CockpitServices.h"
#include "app/services/SceneryServices.h"
#include "app/services/WorldMemberServices.h"
#include "dialogs/handbook/PilotHandbook.h"
#include "dialogs/menus/MainMenuStates.h"
#include "graphics/GFXPalette.h"
#include "graphics/GFXSurface.h"
#include "platform/kernel/System.h"

namespace {

constexpr uint32_t kHandCursor = 631;
constexpr int kPanelMouseAsked = 2;

std::unique_ptr<PilotHandbook> gHandbook;

class HandbookWorldMembers : public svc::ChainedWorldMembers {
 public:
  using ChainedWorldMembers::ChainedWorldMembers;
  // Succeeds even when the handbook's art is missing, because the constructor loads nothing: fonts
  // and pictures wait for PilotHandbook::Open.
  bool Create(svc::WorldMember member) override {
    if (member != svc::WorldMember::Handbook) return Next().Create(member);
    gHandbook = std::make_unique<PilotHandbook>(files_, host_);
    return true;
  }
  void Destroy(svc::WorldMember member) override {
    if (member != svc::WorldMember::Handbook) return Next().Destroy(member);
    gHandbook.reset();
  }
  void Run(svc::WorldDuty duty) override {
    if (duty != svc::WorldDuty::HandbookDraw) return Next().Run(duty);
    // The draw duty may come while the world has no handbook, so the pointer is tested before the
    // shown state.
    if (gHandbook && gHandbook->IsShown()) gHandbook->Draw();
  }

 private:
  // The handbook keeps references to these two, so they belong to the chain link, which stays
  // while handbooks come and go.
  HandbookFiles files_;
  HandbookHost host_;
};

}  // namespace

int HandbookHost::GetAircraftType() { return CurrentAircraftType(); }
int HandbookHost::GetViewMode() { return svc::Scenery().GetViewMode(); }
int HandbookHost::GetLookDirection() { return svc::Scenery().GetLookDirection(); }
uint32_t HandbookHost::Now() { return plat::TimeGetTime(); }

// With no current palette the zeroed entries go out, and each colour search then settles on entry
// 1.
void HandbookHost::GetPalette(handbook::PaletteColour (&entries)[256]) {
  GFXPaletteEntry world[256] = {};
  if (GFXPalette* palette = gWorld.GetCurrentPalette()) palette->GetEntries(world);
  for (int i = 0; i < 256; ++i)
    entries[i] = {world[i].red, world[i].green, world[i].blue, world[i].flags};
}

bool HandbookHost::ConfirmCloseFlightPlan() {
  // Set before the question opens. PilotHandbook::Draw repeats a held scroll arrow while the mode
  // is 3, so this value also stops the repeat.
  svc::Cockpit().PanelMouse().mode = kPanelMouseAsked;
  return ::ConfirmCloseFlightPlan(gWorld.GetMainWindow(), 0) != 0;
}

void HandbookHost::SetHandCursor() { SetMouseCursor(kHandCursor); }
int HandbookHost::GetPanelMouseMode() { return svc::Cockpit().PanelMouse().mode; }
int HandbookHost::GetPanelMouseX() { return svc::Cockpit().PanelMouse().x; }
int HandbookHost::GetPanelMouseY() { return svc::Cockpit().PanelMouse().y; }
GFXSurface* HandbookHost::GetDisplay() { return GetDisplaySurface(0); }

PilotHandbook* GetHandbook() { return gHandbook.get(); }

void InstallHandbook() {
  // Built on the first call, when it takes the service then in front as its next link; later calls
  // reuse the same link.
  static HandbookWorldMembers members(&svc::WorldMembers());
  svc::ServiceSlot<svc::WorldMemberService>::Set(&members);
}

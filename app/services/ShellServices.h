// The operations of the application shell that the entry point, the message loop and the
// window procedure call: the world object, the start-up sequence and restarts, the frame
// driver's idle step, the screen modes and window layout (their own headers, included here),
// the mouse cursor, slew, the sound system, the training-video player, the full-screen overlay, keyboard dispatch and
// the resource sets. Each is declared here by its own name with the least behaviour the
// shell relies on; a part with a header of its own is included from here, so that its
// callers include this one header.
#pragma once

#include <cstdint>
#include <string>

#include "app/SimClock.h"
#include "app/Startup.h"
#include "app/VideoPlayer.h"
#include "app/World.h"
#include "app/display/MouseCursor.h"
#include "app/display/ScreenModes.h"
#include "app/display/ScreenOverlay.h"
#include "app/display/WindowLayout.h"
#include "app/input/KeyMap.h"
#include "app/input/Slew.h"
#include "app/resources/ResourceSet.h"
#include "app/sound/SoundSystem.h"
#include "platform/base/WinTypes.h"

// ---- World object, frame driver, start-up and restart ----
// app/World.h: gWorld, IdleStep; app/Startup.h: RestartFlight, RestartCurrentFlight.

// ---- Screen modes, window layout, placement and palette ----
// app/display/ScreenModes.h and app/display/WindowLayout.h.

// ---- Mouse cursor ----

// app/display/MouseCursor.h: MouseCursor, ShowMouseCursor, HideMouseCursor, SetMouseCursor.

// ---- Slew ----
// app/input/Slew.h: SlewControl.

// ---- Sound system ----
// app/sound/SoundSystem.h: gSoundSystem, its voices and the tick duties.

// ---- Training-video player ----
// app/VideoPlayer.h: gVideoPlayer.

// ---- Full-screen overlay ----

// app/display/ScreenOverlay.h: ScreenOverlay and the screen colour table.

// ---- Keyboard dispatch ----
// app/input/KeyMap.h: OnKeyMessage, OnSysKeyMessage and the key maps.

// ---- Resource sets ----
// app/resources/ResourceSet.h: gCommonResources, gRegionResources, gLanguageResources.

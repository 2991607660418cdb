// The key-binding tables of the whole program, registered at start-up in one fixed order
// (radio and ATC, debug, flight controls, GPS, joystick, radios, panel, slew, grid survey,
// general, views), which with their priorities gives the dispatch order: grid survey 450,
// slew 10, joystick 8, debug 5, then views, general, panel, radios, GPS, flight controls
// and radio and ATC at 0. Actions whose owners sit above the shell run through the key-action
// service by name.
#pragma once

// developer: the two developer tables (the debug keys and the grid survey's keys) are
// registered; without it they are left out, so that their keys reach the actions that
// share them (Alt+F2 restarts the flight, Alt with the grave accent toggles the automatic
// taxi). Registering again replaces the tables.
void RegisterKeyBindingTables(bool developer);
void UnregisterKeyBindingTables();
// The [Debug] "KBEnable" setting of the program's settings file.
bool IsDeveloperKeysEnabled();

struct KeyBinding;
// The panel's table of 38 entries, in its order; count gets the number of entries.
const KeyBinding* GetPanelKeyBindings(int* count);

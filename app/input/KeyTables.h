// The key-binding tables of the whole program, registered at start-up in one fixed order
// (radio and ATC, debug, flight controls, GPS, joystick, radios, panel, slew, grid survey,
// general, views), which with their priorities gives the dispatch order: grid survey 450,
// slew 10, joystick 8, debug 5, then views, general, panel, radios, GPS, flight controls
// and radio and ATC at 0. Actions whose owners are not built yet run through the key-action
// service by name.
#pragma once

// developer: the developer keys run (the debug table's actions) and the grid survey's
// table is registered. Without it the grid survey would take Alt+F2 from Restart and the
// debug keys stay registered without actions. Registering again replaces the tables.
void RegisterKeyBindingTables(bool developer);
void UnregisterKeyBindingTables();
// The [Debug] "KBEnable" setting of the program's settings file.
bool IsDeveloperKeysEnabled();

// The handbook as a member of the world: made and destroyed with the world's members, drawn
// by the frame while it is shown, reached by the shell's menu and mouse calls.
#pragma once

class PilotHandbook;

// The world's handbook, or null while the world has none.
PilotHandbook* GetHandbook();
// Puts the handbook among the world's members in front of those installed now.
void InstallHandbook();

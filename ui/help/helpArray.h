// The help numbers of the dialogs, the ids of their controls and the keys of the shared
// help texts that the assignments in helpArray.cpp name. The help editor reads these lines
// and the assignments and rewrites the assignments, so each stays one "#define" per line.
#pragma once

#define HELP_PILOT_SELECT 20008
#define HELP_PILOT_STATUS 20009
#define HELP_LOGBOOKS     20040
#define HELP_MESSAGE_BOX  20001

#define IDC_STATIC_BKGND 1715

#define HTXT_DIALOG_BACKGROUND 10455

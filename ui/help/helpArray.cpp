// The redirection table of context help: dialog controls that share a text. Each line is
// HELPITEM( dialog, control, text ); the help editor rewrites these lines and adds new ones
// before the ENDOFLIST line, so their layout is its own.
#include "ui/help/helpArray.h"

#include "ui/help/HelpRedirection.h"

#define HELPITEM(dialog, control, topic) {((dialog) << 16) | (control), (topic)}

// clang-format off
const HelpRedirection gHelpRedirections[] = {
   HELPITEM( HELP_PILOT_SELECT,       IDC_STATIC_BKGND,             HTXT_DIALOG_BACKGROUND                             ),
   HELPITEM( HELP_PILOT_STATUS,       IDC_STATIC_BKGND,             HTXT_DIALOG_BACKGROUND                             ),
   HELPITEM( HELP_LOGBOOKS,           IDC_STATIC_BKGND,             HTXT_DIALOG_BACKGROUND                             ),
#define ENDOFLIST {0, 0}
    ENDOFLIST};
// clang-format on

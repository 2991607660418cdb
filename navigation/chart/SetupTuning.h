// Which radios a set-up or placement dialog tunes to the station it picked: 1 tunes. Shared by
// every dialog that picks a station, they keep their values for the whole run.
#pragma once

extern int gSetupTuneNav1;
extern int gSetupTuneNav2;
extern int gSetupTuneAdf;

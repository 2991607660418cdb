/*
 * Defines the three radio-tuning switches, all zero when the program starts.
 */
#include "navigation/chart/SetupTuning.h"

int gSetupTuneNav1 = 0;
int gSetupTuneNav2 = 0;
int gSetupTuneAdf = 0;

// The help numbers of the dialogs, the ids of their controls and the keys of the shared
// help texts that the assignments in helpArray.cpp name. The help editor reads these lines
// and the assignments and rewrites the assignments, so each stays one "#define" per line.
#pragma once

#include "resources/common/ids.h"

// The dialogs' help numbers that resources/common/ids.h does not name.
#define HELP_PILOT_SELECT    20008
#define HELP_PILOT_STATUS    20009
#define HELP_LOGBOOKS        20040
#define HELP_AIRCRAFT        20010
#define HELP_LOADING         20012
#define HELP_RELIABILITY     20014
#define HELP_PARTIAL_PANEL   20015
#define HELP_POSITION        20016
#define HELP_MAP_RUNWAY      20017
#define HELP_MAP_ENROUTE     20018
#define HELP_MAP_APPROACH    20019
#define HELP_FAC_AIRPORTS    20020
#define HELP_VOR_SETUP       20023
#define HELP_NDB_SETUP       20024
#define HELP_ILS_SETUP       20025
#define HELP_WPT_SETUP       20026
#define HELP_FAC_VORS        20027
#define HELP_FAC_NDBS        20028
#define HELP_FAC_ILS         20029
#define HELP_FAC_WAYPOINTS   20030
#define HELP_FAC_RUNWAYS     20032
#define HELP_COPILOT         20051
#define HELP_EXIT            20057
#define HELP_AIRPORTS_WIZARD 20059
#define HELP_NAVAID_SHEET    20060
#define HELP_PLAN_SHEET      20039
#define HELP_FLIGHT_LOG      20041
#define HELP_FLIGHT_LOG_PAGE 20033
#define HELP_RADIO_COMM      20021
#define HELP_AIR_TRAFFIC     20022
#define HELP_SOUND           20001
#define HELP_SENSITIVITY     20002
#define HELP_DATE_AND_TIME   20003
#define HELP_GRAPHICS        20005
#define HELP_BRIGHTNESS      20000
#define HELP_MESSAGE_BOX     20058

// Texts that several controls share, and the one every dialog's background shows.
#define HTXT_DIALOG_BACKGROUND 10455
#define HTXT_LOG_DATE          10300
#define HTXT_LOG_TOTALS        10301
#define HTXT_AIRCRAFT_BUTTON   10302
#define HTXT_LOAD_UNIT         10303
#define HTXT_LOAD_OTHER        10304
#define HTXT_PARTIAL_PANEL     10305
#define HTXT_MAP_GRID          10306
#define HTXT_MAP_LATLON        10307
#define HTXT_MAP_ZOOM          10308
#define HTXT_STATION_IDENT     10309
#define HTXT_STATION_KIND      10310
#define HTXT_STATION_FREQ      10311
#define HTXT_SET_RADIAL        10312
#define HTXT_SET_BEARING       10313
#define HTXT_SET_COURSE        10314
#define HTXT_SET_DISTANCE      10315
#define HTXT_SET_ALTITUDE      10316
#define HTXT_SET_HEADING       10317
#define HTXT_SET_INBOUND       10318
#define HTXT_SET_OUTBOUND      10319
#define HTXT_SET_OBS           10320
#define HTXT_SET_GLIDESLOPE    10321
#define HTXT_SET_MARKER        10322
#define HTXT_TUNE_NAV1         10323
#define HTXT_TUNE_NAV2         10324
#define HTXT_TUNE_ADF          10325
#define HTXT_NAVAID_TAB        10326
#define HTXT_FAC_SEARCH        10327
#define HTXT_RELIABILITY       10328
#define HTXT_FAC_LIST          10329
#define HTXT_FAC_LAT           10330
#define HTXT_FAC_LON           10331
#define HTXT_FAC_SETUP         10332
#define HTXT_WIZARD_BACK       10333
#define HTXT_WIZARD_NEXT       10334
#define HTXT_APT_ELEVATION     10335
#define HTXT_APT_TYPE          10336
#define HTXT_APT_SERVICES      10337
#define HTXT_APT_FREQS         10338
#define HTXT_BRIEF_DEPARTURE   10339
#define HTXT_BRIEF_EN_ROUTE    10340
#define HTXT_BRIEF_DESTINATION 10341
#define HTXT_SC_PRESSURE       10342
#define HTXT_WIND_DIRECTION    10343
#define HTXT_WIND_SPEED        10344
#define HTXT_WIND_STEADY       10345
#define HTXT_WIND_GUSTY        10346
#define HTXT_WIND_GUST         10347
#define HTXT_CLOUD_COVERAGE    10348
#define HTXT_CLOUD_BASE        10349
#define HTXT_CLOUD_THICKNESS   10350
#define HTXT_VISIBILITY        10351

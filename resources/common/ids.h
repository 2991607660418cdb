// Numbers shared by every language's scripts and by the program: menu commands, dialog
// control ids and string ids. Only the texts and layouts differ between languages. The
// resource compiler and the C++ code both read this file, so it holds #define lines only.
#pragma once

// Main window commands.
#define CMD_START               101
#define CMD_PILOT_IN_COMMAND    102
#define CMD_GROUND_LESSONS      104
#define CMD_OPEN_FLIGHT         109
#define CMD_SYSTEM_RELIABILITY  119
#define CMD_MAGNETIC_COMPASS    120
#define CMD_FUEL_AND_LOADING    124
#define CMD_CONTROL_SENSITIVITY 125
#define CMD_PARTIAL_PANEL       129
#define CMD_SELECT_AIRCRAFT     130
#define CMD_POSITION_AIRCRAFT   133
#define CMD_OPEN_FLIGHT_PLAN    159
#define CMD_LOGBOOKS            163
#define CMD_EXIT                168
#define CMD_DAWN                177
#define CMD_DAY                 178
#define CMD_DUSK                179
#define CMD_NIGHT               180
#define CMD_AIR_TRAFFIC         298
#define CMD_NEW_FLIGHT_PLAN     303
#define CMD_DATE_AND_TIME       309
#define CMD_HELP_CONTENTS       319
#define CMD_AIRPORTS            320
#define CMD_NAVIGATION_AIDS     321
#define CMD_WINDS_ALOFT         339
#define CMD_CLOUDS_VISIBILITY   340
#define CMD_SURFACE_CONDITIONS  342
#define CMD_ATC_COMMUNICATION   400
#define CMD_SOUND               455
#define CMD_SLEW                463
#define CMD_PAUSE               464
#define CMD_HELP_INDEX          466
#define CMD_GRAPHICS            532
#define CMD_RATE_1              537
#define CMD_RATE_2              538
#define CMD_RATE_4              539
#define CMD_RATE_8              540
#define CMD_RATE_16             541
#define CMD_HELP_FLYING         544
#define CMD_ABOUT               545
#define CMD_HANDBOOK            565
#define CMD_CRASH_DETECTION     672
#define CMD_SELECT_PILOT        673
#define CMD_COPILOT             675
#define CMD_FULL_SCREEN         677
#define CMD_PILOT_STATUS        679
#define CMD_RESTART_FLIGHT      687
#define CMD_WEATHER_BRIEFING    688
#define CMD_OUT_OF_SCENERY      690
#define CMD_BRIGHTNESS          692
#define CMD_FLIGHT_LOG          693
#define CMD_AUTO_COORDINATION   695
#define CMD_LINKED_ENGINES      696
#define CMD_AUTO_DETAIL         697
#define CMD_HELP_TOPIC_FIRST    698
#define CMD_HELP_TOPIC_LAST     708
#define CMD_ALTERNATE_GRAPHICS  710
#define CMD_DIGITAL_READOUT     712
#define CMD_SAVE_FLIGHT_PLAN    713
#define CMD_TOGGLE_PANEL        714
#define CMD_FREEZE              716
#define CMD_SPEECH_LANGUAGE     717
#define CMD_VIEW_FULL_PANEL     1663
#define CMD_VIEW_LOWER_PANEL    1664
#define CMD_VIEW_MINI_PANEL     1665
#define CMD_VIEW_NO_PANEL       1666
#define CMD_GPS                 1681
#define CMD_NONE                1686
#define CMD_OUTSIDE_VIEW_1      1929
#define CMD_OUTSIDE_VIEW_2      1930
#define CMD_OUTSIDE_VIEW_3      1931
#define CMD_OUTSIDE_VIEW_4      1932
#define CMD_TOWER_VIEW          1933
#define CMD_PAN_CAMERA          1942

// The window menu's system commands, numbered as the window system numbers them.
#define SC_SIZE     0xF000
#define SC_MOVE     0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE    0xF060
#define SC_RESTORE  0xF120

// Controls shared by every dialog.
#define IDC_STATIC_BKGND 1715
#define IDC_WIZARD_BACK  1716
#define IDC_WIZARD_NEXT  1717
#define IDC_HELP_BUTTON  1816
#define IDC_CLOSE_BUTTON 1817
// The route combo box of the flight-planning wizard's pages.
#define IDC_PLAN_ROUTE   1914
#define IDC_MESSAGE_TEXT 2023

// Palette and background-picture numbers of the message dialogs.
#define PAL_GENERIC  745
#define PAL_FP_SAVE  761
#define PAL_FP_CLOSE 766

// The shell's own texts. The product name holds a non-breaking space, so that a message
// is never broken inside it.
#define IDS_PRODUCT_NAME        16600
#define IDS_EXIT_QUESTION       16601
#define IDS_NOT_IMPLEMENTED     16602
#define IDS_FLIGHT_PLAN_TITLE   16604
#define IDS_FP_SAVE_QUESTION    16605
#define IDS_FP_CLOSE_QUESTION   16606
#define IDS_TIMER_ERROR_TITLE   16607
#define IDS_TIMER_ERROR         16608
// The data-disc prompt's lines after the first: the file looked for, the current folder.
#define IDS_DISC_LOOKING_FOR    16609
#define IDS_DISC_CURRENT_FOLDER 16610
// Context help: the text of a key without one (its two halves), a help file not opened.
#define IDS_HELP_NO_TOPIC       16611
#define IDS_HELP_FILE_MISSING   16612
// The help editor's dialog: the dialog, control and topic of the assignment, the topic's
// text, and the list of topic names.
#define IDC_HELPEDIT_DIALOG  1000
#define IDC_HELPEDIT_CONTROL 1001
#define IDC_HELPEDIT_TOPIC   1002
#define IDC_HELPEDIT_TEXT    1003
#define IDC_HELPEDIT_LIST    1005
// The help editor's reports: a define with two values, a source it could not replace, a
// dialog without a help number (text, title each); the list's first item; a number
// without a name.
#define IDS_HELPEDIT_DUPLICATE          21000
#define IDS_HELPEDIT_DUPLICATE_TITLE    21001
#define IDS_HELPEDIT_NOT_SAVED          21002
#define IDS_HELPEDIT_NOT_SAVED_TITLE    21003
#define IDS_HELPEDIT_NO_DIALOG_ID       21004
#define IDS_HELPEDIT_NO_DIALOG_ID_TITLE 21005
#define IDS_HELPEDIT_NO_TOPIC           21006
#define IDS_HELPEDIT_UNDEFINED          21007

// The sound device's faults (127), under their title (63).
#define IDS_SOUND_ERROR_TITLE   16780
#define IDS_SOUND_NO_PRIMARY    16781
#define IDS_SOUND_SET_POSITION  16782
#define IDS_SOUND_GET_POSITION  16783

// The hemisphere letters of a position's text: west and east, north and south.
#define IDS_HEMISPHERE_LONGITUDE 41
#define IDS_HEMISPHERE_LATITUDE  42

// The message box's buttons.
#define IDS_BUTTON_RETRY  52
#define IDS_BUTTON_CANCEL 53
#define IDS_BUTTON_YES    54
#define IDS_BUTTON_NO     55
#define IDS_BUTTON_OK     56

// Cursors.
#define CUR_ARROW     631
#define CUR_SIZE_NWSE 729
#define CUR_SIZE_NESW 730
#define CUR_SIZE_NS   731
#define CUR_SIZE_EW   732
#define CUR_WAIT      741
#define CUR_HAND      747

// Program strings beyond the original's table.
#define STR_USAGE 16100

// Texts of the platform's own dialogs: the system message box's buttons (52 to 56 above) and
// caption, and the file dialogs (the template FILEDIALOG takes all its words from these).
#define IDS_SYSTEM_ERROR_CAPTION 16001
#define IDS_BUTTON_ABORT         16002
#define IDS_BUTTON_IGNORE        16003
#define IDS_FILE_OPEN_TITLE      16010
#define IDS_FILE_SAVE_TITLE      16011
#define IDS_FILE_OPEN_BUTTON     16012
#define IDS_FILE_SAVE_BUTTON     16013
#define IDS_FILE_NOT_FOUND       16014
#define IDS_FILE_REPLACE         16015
#define IDS_FILE_BAD_FOLDER      16016
#define IDS_FILE_LOOK_IN         16017
#define IDS_FILE_NAME_LABEL      16018
#define IDS_FILE_TYPE_LABEL      16019

// Why a flight plan file was not loaded; %s is the file.
#define IDS_PLAN_NOT_FOUND       16110
#define IDS_PLAN_BAD_COUNT       16111
#define IDS_PLAN_BAD_NODES       16112

// The facility directory: its failures (%s the file) and the names of station subtypes.
#define IDS_FACILITY_OPEN        16113
#define IDS_FACILITY_READ        16114
#define IDS_FACILITY_SEEK        16115
#define IDS_FACILITY_ERROR_TITLE 16116
#define IDS_AIRPORT_TYPE_1       490  // 490 to 494: type bits 1, 2, 4, 8, 16
#define IDS_AIRPORT_PROPERTY     495
#define IDS_FREQ_ATIS            496
#define IDS_FREQ_SECOND          497
#define IDS_FREQ_GROUND          498
#define IDS_FREQ_TOWER           499
#define IDS_FREQ_APPROACH_DEPARTURE 500
#define IDS_FREQ_DEPARTURE       501
#define IDS_FREQ_APPROACH        502
#define IDS_VOR_CLASS_1          520
#define IDS_KIND_UNKNOWN         532
#define IDS_ILS_KIND_1           533

// Controls of the file dialog template.
#define IDC_FILE_LOOK_IN_LABEL 1091
#define IDC_FILE_FOLDER        1092
#define IDC_FILE_LIST          1120
#define IDC_FILE_NAME_LABEL    1090
#define IDC_FILE_NAME          1152
#define IDC_FILE_TYPE_LABEL    1089
#define IDC_FILE_TYPES         1136

// Controls of the developer's debug window: its background and its 25 lines, top first.
#define IDC_DEBUG_BKGND        1098
#define IDC_DEBUG_LINE_00     1099
#define IDC_DEBUG_LINE_01     1100
#define IDC_DEBUG_LINE_02     1107
#define IDC_DEBUG_LINE_03     1109
#define IDC_DEBUG_LINE_04     1111
#define IDC_DEBUG_LINE_05     1113
#define IDC_DEBUG_LINE_06     1115
#define IDC_DEBUG_LINE_07     1117
#define IDC_DEBUG_LINE_08     1120
#define IDC_DEBUG_LINE_09     1121
#define IDC_DEBUG_LINE_10     1122
#define IDC_DEBUG_LINE_11     1123
#define IDC_DEBUG_LINE_12     1124
#define IDC_DEBUG_LINE_13     1125
#define IDC_DEBUG_LINE_14     1126
#define IDC_DEBUG_LINE_15     1127
#define IDC_DEBUG_LINE_16     1128
#define IDC_DEBUG_LINE_17     1129
#define IDC_DEBUG_LINE_18     1130
#define IDC_DEBUG_LINE_19     1131
#define IDC_DEBUG_LINE_20     1132
#define IDC_DEBUG_LINE_21     1133
#define IDC_DEBUG_LINE_22     1135
#define IDC_DEBUG_LINE_23     1137
#define IDC_DEBUG_LINE_24     1138

// The skin: element i is bitmap SKIN_BASE + i (1 to 59), text style n string
// SKIN_BASE + 500 + n (1 to 8).
#define SKIN_BASE 15000

// The font style names the skinning library asks the font registry for.
#define STR_FONT_STYLE_BOLD        2
#define STR_FONT_STYLE_ITALIC      3
#define STR_FONT_STYLE_BOLD_ITALIC 4
#define STR_FONT_STYLE_REGULAR     5

// Pilot records: the logbook's tables (aircraft short names 16 characters, the others 31),
// the pilot selection's texts, the logbook's column titles (63) and the pilot files' faults
// (255, %s the file), under the selection's title.
#define IDS_PILOT_NO_PILOT_NAME         250
#define IDS_PILOT_BAD_NAME              251
#define IDS_PILOT_TITLE                 252
#define IDS_PILOT_NAME_MISSING          253
#define IDS_PILOT_AIRCRAFT_SHORT_FIRST  260
#define IDS_PILOT_AIRCRAFT_FIRST        270
#define IDS_PILOT_CLASS_FIRST           280
#define IDS_PILOT_CONDITIONS_FIRST      290
#define IDS_PILOT_TIME_FIRST            300
#define IDS_LOGBOOK_COLUMN_FIRST        370
#define IDS_PILOT_FILE_DAMAGED          16800
#define IDS_PILOT_FILE_NOT_SAVED        16801
#define IDS_PILOT_STATUS_TOTAL          16802
#define IDS_PILOT_STATUS_CONDITIONS     16803

// Saved flights: the open dialog's title and filter, the region names, and the two
// messages (their %s are filled by a checked formatter).
#define IDS_FLIGHT_OPEN_TITLE      325
#define IDS_FLIGHT_FILTER          326
#define IDS_REGION_NAME_FIRST      15600
#define IDS_FLIGHT_MISSING         15610
#define IDS_FLIGHT_WRONG_REGION    15611
// The failure model's developer box.
#define IDS_SYSTEM_FROZEN          16810

// Controls of the pilot dialogs.
#define IDC_PILOT_NAMES       1630
#define IDC_PILOT_DELETE      1580
#define IDC_PILOT_STATUS_LIST 1624
#define IDC_LOGBOOK_LIST      77
#define IDC_LOGBOOK_MONTH     1634
#define IDC_LOGBOOK_DAY       1636
#define IDC_LOGBOOK_YEAR      1638
#define IDC_LOGBOOK_SPIN      1530
#define IDC_LOGBOOK_DATE_BOX  1641
#define IDC_LOGBOOK_AIRCRAFT  1908
#define IDC_LOGBOOK_CLASS     1631
#define IDC_LOGBOOK_CONDITION 1632
#define IDC_LOGBOOK_PILOTTIME 1633
#define IDC_LOGBOOK_FROM      1539
#define IDC_LOGBOOK_TO        1542
#define IDC_LOGBOOK_REMARKS   1959
#define IDC_LOGBOOK_HOURS     1964
#define IDC_LOGBOOK_PILOT     1973
#define IDC_LOGBOOK_TOTAL_2   1970
#define IDC_LOGBOOK_TOTAL_0   1971
#define IDC_LOGBOOK_TOTAL_1   1972
#define IDC_LOGBOOK_TOTAL_ALL 1976
#define IDC_LOGBOOK_ADD       1974
#define IDC_LOGBOOK_REMOVE    1975

// Palettes and backgrounds of the pilot dialogs.
#define PAL_SELECT_PILOT 680
#define PAL_LOGBOOK      723
#define PAL_PILOT_STATUS 726

// Palettes and backgrounds of the ATC dialogs.
#define PAL_RADIO_COMM       621
#define PAL_VIRTUAL_AIRSPACE 604

// Controls of the ATC communication and air traffic dialogs.
#define IDC_ATC_FULL_STOP      1532
#define IDC_ATC_TOUCH_AND_GO   1534
#define IDC_ATC_RIGHT_HAND     1577
#define IDC_ATC_LEFT_HAND      1589
#define IDC_ATC_CLOSED_TRAFFIC 1587
#define IDC_ATC_LISTEN         1567
#define IDC_ATC_AUTO_TAXI      1588
#define IDC_ATC_PRESET_COM     1536
#define IDC_ATC_ALTITUDE       1538
#define IDC_ATC_EVALUATE       1603
#define IDC_ATC_RUNWAYS        1630
#define IDC_ATC_RUNWAY_PICK    1600
#define IDC_ATC_MISSED         1575
#define IDC_ATC_CANCEL_ATC     1580
#define IDC_ATC_REPEAT         1601
#define IDC_ATC_CLOSE          1817
#define IDC_TRAFFIC_SEE        1536
#define IDC_TRAFFIC_HEAR       1567

// The names of the panel's key actions, as the key assignment lists show them (63).
#define IDS_KEY_REVERSE_THRUST               17200
#define IDS_KEY_REVERSE_THRUST_RIGHT         17201
#define IDS_KEY_REPAIR_PLANE                 17202
#define IDS_KEY_HEADING_BUG                  17203
#define IDS_KEY_ALTIMETER_DOWN               17204
#define IDS_KEY_ALTIMETER_UP                 17205
#define IDS_KEY_CYCLE_ELAPSE_TIME            17206
#define IDS_KEY_SWAP_ENGINE_METERS           17207
#define IDS_KEY_CYCLE_FUEL_SWITCH            17208
#define IDS_KEY_CYCLE_FUEL_SWITCH_RIGHT      17209
#define IDS_KEY_TOGGLE_PITOT_HEAT            17210
#define IDS_KEY_TOGGLE_STROBE_LIGHT          17211
#define IDS_KEY_TOGGLE_BEACON_LIGHT          17212
#define IDS_KEY_TOGGLE_NAV_LIGHT             17213
#define IDS_KEY_TOGGLE_TAXI_LIGHT            17214
#define IDS_KEY_TOGGLE_LANDING_LIGHT         17215
#define IDS_KEY_TOGGLE_SPEED_BRAKE           17216
#define IDS_KEY_TOGGLE_LEFT_BOOST            17217
#define IDS_KEY_TOGGLE_RIGHT_BOOST           17218
#define IDS_KEY_TOGGLE_COWL_FLAPS            17219
#define IDS_KEY_TOGGLE_CARB_HEAT             17220
#define IDS_KEY_TOGGLE_TEMPERATURE           17221
#define IDS_KEY_TOGGLE_AVIONIC_POWER         17222
#define IDS_KEY_TOGGLE_BATTERY_POWER         17223
#define IDS_KEY_SET_IGNITION_OFF             17224
#define IDS_KEY_SET_IGNITION_LEFT_MAG        17225
#define IDS_KEY_SET_IGNITION_START           17226
#define IDS_KEY_SET_IGNITION_RIGHT_MAG       17227
#define IDS_KEY_SET_IGNITION_BOTH_MAG        17228
#define IDS_KEY_SET_IGNITION_OFF_RIGHT       17229
#define IDS_KEY_SET_IGNITION_LEFT_MAG_RIGHT  17230
#define IDS_KEY_SET_IGNITION_START_RIGHT     17231
#define IDS_KEY_SET_IGNITION_RIGHT_MAG_RIGHT 17232
#define IDS_KEY_SET_IGNITION_BOTH_MAG_RIGHT  17233
#define IDS_KEY_LINK_LEFT_AND_RIGHT_EQUIPMENT 17234
#define IDS_KEY_TOGGLE_MAG_COMPASS           17235
#define IDS_KEY_TOGGLE_NAV_OR_ADF          17236
#define IDS_KEY_TOGGLE_DIGITAL_READOUT       17237
// ---- Facility pages, the nav-aid set-up sheet and the airports wizard ----
#define IDS_YES_MARK             54
#define IDS_NO_MARK              55
#define IDS_START_CHOICE_FIRST   15511  // 15511 to 15515: runway, parking, downwind, base, final
#define IDS_PAGE_VORS            17500
#define IDS_PAGE_NDBS            17501
#define IDS_PAGE_ILS             17502
#define IDS_PAGE_WAYPOINTS       17503
#define IDS_PAGE_AIRPORTS        17504
#define IDS_PAGE_RUNWAYS         17505
#define PAL_NAVAID_SETUP         635
#define PAL_AIRPORTS_WIZARD      568
#define BMP_NAVAID_SHEET         17550
#define BMP_NAVAID_PAGE          17551
#define BMP_VOR_SETUP            17552
#define BMP_NDB_SETUP            17553
#define BMP_ILS_SETUP            17554
#define BMP_WPT_SETUP            17555
#define BMP_AIRPORTS_PAGE        17556
#define BMP_RUNWAY_PAGE          17557
#define BMP_AIRPORTS_WIZARD      17558
#define IDC_SHEET_TAB_1          1900
#define IDC_SHEET_TAB_2          1901
#define IDC_SHEET_TAB_3          1902
#define IDC_SHEET_TAB_4          1903
// Information fields the directory fills.
#define IDC_FAC_ELEVATION        1067
#define IDC_FAC_AIRPORT_LAT      1307
#define IDC_FAC_AIRPORT_LON      1308
#define IDC_FAC_FREQ_COLUMN_1    1173
#define IDC_FAC_FREQ_COLUMN_2    1181
#define IDC_FAC_AIRPORT_TYPE     1790
#define IDC_FAC_AIRPORT_MARKS    1791
#define IDC_FAC_AIRPORT_LABEL    1837
#define IDC_FAC_AIRPORT_FRAME    1831
#define IDC_FAC_VOR_LAT          1168
#define IDC_FAC_VOR_LON          1170
#define IDC_FAC_VOR_FREQ         1501
#define IDC_FAC_VOR_KIND         1659
#define IDC_FAC_NDB_LAT          1284
#define IDC_FAC_NDB_LON          1286
#define IDC_FAC_NDB_FREQ         1505
#define IDC_FAC_ILS_LAT          1288
#define IDC_FAC_ILS_LON          1290
#define IDC_FAC_ILS_FREQ         1509
#define IDC_FAC_ILS_KIND         2026
#define IDC_FAC_WPT_LAT          1857
#define IDC_FAC_WPT_LON          1858
#define IDC_FAC_RUNWAYS          1059
// Lists, search edits and set-up commands of the pages.
#define IDC_FAC_AIRPORT_LIST     1045
#define IDC_FAC_AIRPORT_SEARCH   1479
#define IDC_FAC_VOR_LIST         1487
#define IDC_FAC_VOR_SEARCH       1489
#define IDC_FAC_VOR_SETUP        1692
#define IDC_FAC_VOR_NAV1         1693
#define IDC_FAC_VOR_NAV2         1694
#define IDC_FAC_NDB_LIST         1495
#define IDC_FAC_NDB_SEARCH       1493
#define IDC_FAC_NDB_SETUP        1759
#define IDC_FAC_TUNE_FIRST       1587  // the NDB page's ADF, the ILS page's NAV1
#define IDC_FAC_TUNE_SECOND      1588  // the ILS page's NAV2
#define IDC_FAC_ILS_LIST         1485
#define IDC_FAC_ILS_SEARCH       1483
#define IDC_FAC_ILS_SETUP        1760
#define IDC_FAC_WPT_LIST         1948
#define IDC_FAC_WPT_SEARCH       1947
#define IDC_FAC_WPT_SETUP        1863
#define IDC_FAC_START_CHOICE     1958
#define IDC_FAC_START_WITH_ATC   1567
// Fields of the four station set-up dialogs.
#define IDC_VORSET_INBOUND       1069
#define IDC_VORSET_RADIAL        1780
#define IDC_VORSET_RADIAL_SPIN   1781
#define IDC_VORSET_DISTANCE      1782
#define IDC_VORSET_ALTITUDE      1783
#define IDC_VORSET_HEADING       1784
#define IDC_VORSET_HEADING_SPIN  1785
#define IDC_VORSET_OUTBOUND      1786
#define IDC_VORSET_SET_OBS       1787
#define IDC_SETUP_COURSE_SPIN    1529  // NDB bearing, ILS course
#define IDC_SETUP_HEADING_SPIN   1530
#define IDC_SETUP_FIRST_CHOICE   1532  // NDB inbound, ILS from the glideslope point
#define IDC_SETUP_SECOND_CHOICE  1534  // NDB outbound, ILS from the outer marker
#define IDC_SETUP_COURSE         1538  // NDB bearing, ILS course
#define IDC_SETUP_HEADING        1540
#define IDC_SETUP_ALTITUDE       1541
#define IDC_SETUP_DISTANCE       1542
#define IDC_NDBSET_TUNE_ADF      1567
#define IDC_WPTSET_PLACE         1575
// The chart view and the position-aircraft dialogs.
#define IDS_VOR_KIND_PLAIN       23
#define IDS_VOR_KIND_VORTAC      24
#define IDS_VOR_KIND_DME         25
#define IDS_LOCALIZER_KIND       26
#define IDS_CHART_HEMISPHERES    40
#define IDS_CHART_ZOOM_UNIT      43
#define IDS_MAP_TIP_AIRPORTS     5001
#define IDS_MAP_TIP_VORS         5002
#define IDS_MAP_TIP_NDBS         5003
#define IDS_MAP_TIP_ILS          5004
#define IDS_MAP_TIP_INTERSECTIONS 5005
#define IDS_MAP_TIP_AIRWAYS      5006
#define IDS_MAP_TIP_RESERVED     5007
#define IDS_MAP_TIP_ZOOM_IN      5008
#define IDS_MAP_TIP_ZOOM_OUT     5009
#define IDS_MAP_TIP_UP           5010
#define IDS_MAP_TIP_DOWN         5011
#define IDS_MAP_TIP_LEFT         5012
#define IDS_MAP_TIP_RIGHT        5013
#define IDS_MAP_TIP_RUNWAY       5014
#define IDS_MAP_TIP_ENROUTE      5015
#define IDS_MAP_TIP_APPROACH     5016
#define IDS_MAP_TIP_ADD_WAYPOINT 5017
#define IDS_MAP_TIP_DELETE_WAYPOINT 5018
#define IDS_MAP_TIP_FREQUENCIES  5019
#define IDS_LOCALIZER_SECOND     17300
#define BMP_MAP_TOOLBAR          546
#define CUR_MAP_ZOOM_IN          800
#define CUR_MAP_ZOOM_OUT         801
#define CUR_MAP_ADD_WAYPOINT     802
#define CUR_MAP_DELETE_WAYPOINT  803
#define PAL_POSITION_AIRCRAFT    724

// Controls of the position-aircraft dialog and the placement dialogs.
#define IDC_MAP_CHART            1818
#define IDC_MAP_ZOOM_CAPTION     1819
#define IDC_MAP_LAT_READOUT      1857
#define IDC_MAP_LON_READOUT      1858
#define IDC_MAP_IDENT            1971
#define IDC_MAP_KIND             1972
#define IDC_MAP_FREQUENCY        15516
#define IDC_MAP_NAV1             1693
#define IDC_MAP_NAV2             1694
#define IDC_MAP_RADIAL           1780
#define IDC_MAP_RADIAL_SPIN      1781
#define IDC_MAP_DISTANCE         1782
#define IDC_MAP_ALTITUDE         1783
#define IDC_MAP_HEADING          1784
#define IDC_MAP_HEADING_SPIN     1785
#define IDC_MAP_OUTBOUND         1786
#define IDC_MAP_SET_OBS          1787
#define IDC_MAP_INBOUND          1069
#define IDC_MAP_FROM_GLIDESLOPE  1532
#define IDC_MAP_FROM_MARKER      1534
#define IDC_MAP_COURSE_SPIN      1529
#define IDC_MAP_APPR_HEADING_SPIN 1530
#define IDC_MAP_COURSE           1538
#define IDC_MAP_APPR_HEADING     1540
#define IDC_MAP_APPR_ALTITUDE    1541
#define IDC_MAP_APPR_DISTANCE    1542
#define IDC_MAP_RUNWAY_LIST      1929
#define IDC_MAP_RUNWAY_AIRPORT   1934
#define IDC_MAP_RUNWAY_PLACE     1928
// The GPS receiver's pages and menus.
#define IDS_GPS_TYPE_AIRPORT      17400
#define IDS_GPS_TYPE_VOR          17401
#define IDS_GPS_TYPE_NDB          17402
#define IDS_GPS_TYPE_INTER        17403
#define IDS_GPS_MENU_WAYPOINT     17404
#define IDS_GPS_MENU_NAVIGATION   17405
#define IDS_GPS_MENU_NEAR         17406
#define IDS_GPS_MENU_PLAN         17407
#define IDS_GPS_ROW_TYPE          17408
#define IDS_GPS_ROW_ID            17409
#define IDS_GPS_ROW_AIRWAYS       17410
#define IDS_GPS_ROW_OBSTACLES     17411
#define IDS_GPS_ROW_VOR           17412
#define IDS_GPS_ROW_NDB           17413
#define IDS_GPS_ROW_INTERSECTIONS 17414
#define IDS_GPS_ROW_AIRPORTS      17415
#define IDS_GPS_YES               17416
#define IDS_GPS_NO                17417
#define IDS_GPS_PLAN_ACTIVE       17418
#define IDS_GPS_LEG               17419
#define IDS_GPS_LEG_DEPARTURE     17420
#define IDS_GPS_LEG_ARRIVAL       17421
#define IDS_GPS_LEG_ENROUTE       17422
#define IDS_GPS_ROUTE             17423
#define IDS_GPS_TITLE_LEG         17424
#define IDS_GPS_LAT               17425
#define IDS_GPS_LON               17426
#define IDS_GPS_INFO_ID           17427
#define IDS_GPS_INFO_TYPE         17428
#define IDS_GPS_INFO_FREQ         17429
#define IDS_GPS_FREQS             17430
#define IDS_GPS_LABEL_ATIS        17431
#define IDS_GPS_LABEL_CLD         17432
#define IDS_GPS_LABEL_GND         17433
#define IDS_GPS_LABEL_TWR         17434
#define IDS_GPS_LABEL_DEP         17435
#define IDS_GPS_LABEL_APP         17436
#define IDS_GPS_BEARING           17437
#define IDS_GPS_DISTANCE          17438
#define IDS_GPS_RANGE             17439
#define IDS_GPS_TRACK             17440
#define IDS_GPS_SPEED             17441
#define IDS_GPS_ELEVATION         17442
#define IDS_GPS_ALTITUDE          17443
#define IDS_GPS_CROSS_TRACK       17444
#define IDS_GPS_ATIS_TEXT         17445
#define IDS_GPS_VOR               17446
#define IDS_GPS_VORTAC            17447
#define IDS_GPS_VOR_DME           17448
#define IDS_GPS_LDA               17449
#define IDS_GPS_SDF               17450
#define IDS_GPS_LOC               17451
#define IDS_GPS_GS                17452
#define IDS_GPS_NO_ETE            17453
// The weather briefing's words: between direction and speed, calm, the flight-level prefix.
#define IDS_WIND_AT           385
#define IDS_WIND_CALM         386
#define IDS_WIND_FLIGHT_LEVEL 387
// The weather dialogs' words: characters, turbulence, durations, calm, gust and knots, the
// winds-aloft headings, coverage eighths, the briefing's labels and sky lines.
#define IDS_WX_GUST_LABEL         318
#define IDS_WX_KNOTS              319
#define IDS_WX_BRIEF_TEMPERATURE  381
#define IDS_WX_BRIEF_DEGREES      382
#define IDS_WX_BRIEF_UNUSED       383
#define IDS_WX_BRIEF_WINDS_ALOFT  384
#define IDS_WX_BRIEF_SKY_CLEAR    390
#define IDS_WX_BRIEF_SKY_FEW      391
#define IDS_WX_BRIEF_SKY_BROKEN   392
#define IDS_WX_BRIEF_SKY_OVERCAST 393
#define IDS_WX_COVERAGE_0         410
#define IDS_WX_STEADY             420
#define IDS_WX_GUSTY              421
#define IDS_WX_TURBULENCE_0       430
#define IDS_WX_DURATION_0         440
#define IDS_WX_CALM               450
#define IDS_WX_HEADING_FIRST      460
// The temperature's Celsius text beside the Fahrenheit field.
#define IDS_WX_CELSIUS_TEXT       18600
// The weather dialogs: palettes, context help and controls.
#define PAL_SURFACE_CONDITIONS  599
#define PAL_WINDS_ALOFT         592
#define PAL_CLOUDS              722
#define PAL_WX_BRIEFING         688
#define HELP_SURFACE_CONDITIONS 20042
#define HELP_WINDS_ALOFT        20043
#define HELP_CLOUDS             20044
#define HELP_WX_BRIEFING        20045
#define IDC_SC_INCHES           1545
#define IDC_SC_HUNDREDTHS       1548
#define IDC_SC_PRESSURE_SPIN    1773
#define IDC_SC_PRESSURE_FRAME   1402
#define IDC_SC_TEMPERATURE      1406
#define IDC_SC_TEMPERATURE_SPIN 1772
#define IDC_SC_CELSIUS          1407
#define IDC_SC_DIRECTION        1768
#define IDC_SC_DIRECTION_SPIN   1543
#define IDC_SC_SPEED            1769
#define IDC_SC_SPEED_SPIN       1770
#define IDC_SC_GUST             1538
#define IDC_SC_STEADY           1764
#define IDC_SC_GUSTY            1765
#define IDC_SC_SET_ALTIMETER    1567
#define IDC_CL_COVERAGE_2       1006
#define IDC_CL_BASE_2           1000
#define IDC_CL_BASE_SPIN_2      1001
#define IDC_CL_THICKNESS_2      1002
#define IDC_CL_THICKNESS_SPIN_2 1003
#define IDC_CL_COVERAGE_1       1015
#define IDC_CL_BASE_1           1004
#define IDC_CL_BASE_SPIN_1      1005
#define IDC_CL_THICKNESS_1      1011
#define IDC_CL_THICKNESS_SPIN_1 1013
#define IDC_CL_COVERAGE_0       1016
#define IDC_CL_BASE_0           1008
#define IDC_CL_BASE_SPIN_0      1009
#define IDC_CL_THICKNESS_0      1012
#define IDC_CL_THICKNESS_SPIN_0 1014
#define IDC_CL_CLOUDS_MODE      1906
#define IDC_CL_IMC_MODE         2031
#define IDC_CL_CEILING          2029
#define IDC_CL_CEILING_SPIN     2030
#define IDC_CL_VISIBILITY       2032
#define IDC_CL_VISIBILITY_TEXT  2033
#define IDC_WA_LIST             78
#define IDC_WA_DIRECTION        1540
#define IDC_WA_DIRECTION_SPIN   1530
#define IDC_WA_SPEED            1538
#define IDC_WA_SPEED_SPIN       1529
#define IDC_WA_GUST             1541
#define IDC_WA_STEADY           1532
#define IDC_WA_GUSTY            1534
#define IDC_WA_TURBULENCE       1930
#define IDC_WA_DURATION         1931
#define IDC_WA_APPLY            1575
// The navigation log's title without an active plan and the word between its two idents
// (318 is the weather dialogs' gust label, so the word has an id of its own).
#define IDC_WX_DEPARTURE        1624
#define IDC_WX_EN_ROUTE         1625
#define IDC_WX_DESTINATION      1626
// The navigation log's title without an active plan and the word between its two idents.
#define IDS_PLAN_LOG_NO_PLAN    315
#define IDS_PLAN_LOG_TITLE_WORD 19103
// Plan files: the open and save dialogs' titles, the filter's description and the failed save
// (%s the file).
#define IDS_PLAN_OPEN_TITLE   310
#define IDS_PLAN_SAVE_TITLE   311
#define IDS_PLAN_FILE_FILTER  312
#define IDS_PLAN_NOT_SAVED    18300

// ---- The flight log views: the wizard's Flight Log page and the flight log dialog ----
// Texts of the log (sizes in characters with the terminator): 313 and 314 (128, 64) are
// kept for the planner; the capacity labels (32) and the units (16); the column titles (64).
#define IDS_PLAN_PLANNER_TEXT          313
#define IDS_PLAN_PLANNER_SHORT         314
#define IDS_PLAN_CAPACITY_PISTON       316
#define IDS_PLAN_CAPACITY_TURBINE      317
#define IDS_PLAN_AIRSPEED_UNIT         319  // the weather dialogs' knots word
#define IDS_PLAN_PISTON_CAPACITY_UNIT  320
#define IDS_PLAN_PISTON_FLOW_UNIT      321
#define IDS_PLAN_TURBINE_FLOW_UNIT     322
#define IDS_PLAN_TURBINE_CAPACITY_UNIT 323
#define IDS_PLAN_PAGE_COLUMN_FIRST     330
#define IDS_PLAN_DIALOG_COLUMN_FIRST   350
// The page's title, a figure that cannot be worked out, a total that leaves a leg out (%s).
#define IDS_FLIGHT_LOG_PAGE_TITLE      19100
#define IDS_FLIGHT_LOG_UNKNOWN         19101
#define IDS_FLIGHT_LOG_INCOMPLETE      19102
#define IDB_FLIGHT_LOG                 19110
#define IDB_FLIGHT_LOG_PAGE            19111
#define IDC_FLIGHT_LOG_LIST            78
#define IDC_FLIGHT_LOG_PAGE_LIST       79
#define IDC_LOG_CAPACITY_LABEL         1175
#define IDC_LOG_ALTITUDE               1989
#define IDC_LOG_POWER                  1990
#define IDC_LOG_AIRSPEED               1991
#define IDC_LOG_FUEL_FLOW              1992
#define IDC_LOG_CAPACITY               1993
#define IDC_LOG_DEPARTURE              2006
#define IDC_LOG_TOTAL_DISTANCE         2008
#define IDC_LOG_DEPARTURE_TIME         2010
#define IDC_LOG_TOTAL_TIME             2012
#define IDC_LOG_TOTAL_FUEL             2013
#define IDC_LOG_TITLE                  2018
#define IDC_LOG_CLOSE_PLAN             2019

// ---- The option dialogs: sound, control sensitivity, date and time, graphics, brightness ----
#define PAL_SOUND_VOLUME       547
#define PAL_YOKE_SENSITIVITY   548
#define PAL_TIME_DATE          550
#define PAL_GRAPHICS           634
#define PAL_BRIGHTNESS         706
#define IDB_GRAPHICS_EUROPE    15517
#define IDC_SOUND_ENGINE_VOLUME  1701
#define IDC_SOUND_ATC_VOLUME     1702
#define IDC_SOUND_EFFECTS_VOLUME 1703
#define IDC_SOUND_EFFECTS_MUTE   1704
#define IDC_SOUND_ATC_MUTE       1705
#define IDC_SOUND_ENGINE_MUTE    1706
#define IDC_SOUND_ALL_MUTE       1712
#define IDC_SENS_AILERON         1618
#define IDC_SENS_ELEVATOR        1619
#define IDC_SENS_RUDDER          1621
#define IDC_SENS_DEAD_ZONE       1623
#define IDC_SENS_JOYSTICK        1567
#define IDC_BRIGHT_TRACKBAR      1959
#define IDC_BRIGHT_TEXT          1960
#define IDC_GFX_OBSTACLES        1000
#define IDC_GFX_TERRAIN_TEXTURE  1001
#define IDC_GFX_SUN              1003
#define IDC_GFX_MOON             1004
#define IDC_GFX_STARS            1005
#define IDC_GFX_SHADOWS          1008
#define IDC_GFX_RUNWAY_TEXTURE   1017
#define IDC_GFX_BUILDING_TEXTURE 1018
#define IDC_GFX_BUILDING_DENSITY 1019
#define IDC_GFX_SKY_TEXTURE      1020
#define IDC_GFX_RUNWAY_MARKINGS  1026
#define IDC_GFX_RUNWAY_LIGHTING  1027
#define IDC_GFX_TERRAIN_RANGE    1924
#define IDC_GFX_CLOUD_DISTANCE   1943
#define IDC_GFX_TERRAIN_LABEL    1833
#define IDC_GFX_CLOUD_LABEL      1839
#define IDC_GFX_MAIN_SET         1900
#define IDC_GFX_ALTERNATE_SET    1901
#define IDC_GFX_LOW_PRESET       1925
#define IDC_GFX_HIGH_PRESET      1926
#define IDS_GFX_MARKINGS_FIRST   220
#define IDS_GFX_LIGHTING_FIRST   230
#define IDS_GFX_DENSITY_FIRST    240
#define IDS_BRIGHTNESS_LEVEL     18200
#define IDC_DATE_GROUP           1641
#define IDC_TIME_GROUP           1640
#define IDC_DATE_SPIN            1530
#define IDC_TIME_SPIN            1529
#define IDC_TIME_HOURS           1625
#define IDC_TIME_MINUTES         1748
#define IDC_TIME_SECONDS         1628
#define IDC_DATE_MONTH           1634
#define IDC_DATE_DAY             1636
#define IDC_DATE_YEAR            1638
#define IDC_DATE_NOW             1642
#define IDC_DATE_ZONE_MODE       1956
#define IDC_DATE_MANUAL_ZONE     1957
#define IDS_ZONE_MODE_FIRST      190
#define IDS_ZONE_REGION0_FIRST   200
#define IDS_ZONE_REGION1_FIRST   210

// ---- The aircraft menu's loading, reliability and partial-panel dialogs ----
#define PAL_LOADING              563
#define PAL_SYSTEM_RELIABILITY   551
#define PAL_PARTIAL_PANEL        558
#define IDS_LOADING_JET_OTHER    10
#define IDS_LOADING_PISTON_OTHER 11
#define IDS_LOADING_JET_LEFT     12
#define IDS_LOADING_JET_RIGHT    13
#define IDS_LOADING_GROSS        14
#define IDS_LOADING_CAPACITY     15
#define IDS_LOADING_MAX_GROSS    16
#define IDC_LOAD_MAX_GROSS       1155
#define IDC_LOAD_CAPACITY        1156
#define IDC_LOAD_GROSS           1157
#define IDC_LOAD_LEFT_OTHER      1158
#define IDC_LOAD_PAYLOAD         1169
#define IDC_LOAD_LEFT            1178
#define IDC_LOAD_RIGHT           1626
#define IDC_LOAD_RIGHT_OTHER     1627
#define IDC_LOAD_LEFT_UNIT       1629
#define IDC_LOAD_RIGHT_UNIT      1631
#define IDC_LOAD_FILL            1632
#define IDC_REL_VACUUM           1793
#define IDC_REL_PITOT            1620
#define IDC_REL_ELECTRICAL       1622
#define IDC_REL_POWER            1617
#define IDC_REL_ATTITUDE         1567
#define IDC_REL_HEADING          1536
#define IDC_REL_AIRSPEED         1587
#define IDC_REL_ALTIMETER        1588
#define IDC_REL_VERTICAL_SPEED   1613
#define IDC_REL_TURN             1614
#define IDC_REL_NAV1             1615
#define IDC_REL_NAV2             1652
#define IDC_REL_ADF              1654
#define IDC_REL_DME              1656
#define IDC_REL_TRANSPONDER      1658
#define IDC_REL_LEFT_ENGINE      1660
#define IDC_REL_RIGHT_ENGINE     1661
#define IDC_PP_AIRSPEED          1567
#define IDC_PP_ATTITUDE          1536
#define IDC_PP_ALTIMETER         1587
#define IDC_PP_TURN              1588
#define IDC_PP_HEADING           1613
#define IDC_PP_VERTICAL_SPEED    1614

// ---- The aircraft selection dialog ----
#define PAL_FLIGHT_MODEL         567
#define IDC_AIRCRAFT_172         1741
#define IDC_AIRCRAFT_BARON       1742
#define IDC_AIRCRAFT_BONANZA     1743
#define IDC_AIRCRAFT_172R        1744
#define IDC_AIRCRAFT_CITATION    1745
#define IDC_AIRCRAFT_KING        1746
#define IDC_AIRCRAFT_INFO        1624
#define IDC_AIRCRAFT_PICTURE     1730
#define IDC_AIRCRAFT_NAME        1740
// The flight-planning wizard: the en-route temperature label and the altitude unit.
#define IDS_PLAN_BRIEF_EN_ROUTE 380
#define IDS_PLAN_ALTITUDE_UNIT  388
// The flight-planning wizard's controls, pictures, help contexts and page captions.
#define IDC_PLAN_CHART_FRAME     1718
#define IDC_PLAN_ALTITUDE        1783
#define IDC_PLAN_POWER           1962
#define IDC_PLAN_ALTITUDE_SPIN   1965
#define IDC_PLAN_POWER_SPIN      1964
#define IDC_PLAN_VFR             1906
#define IDC_PLAN_IFR             1907
#define IDC_PLAN_AIRCRAFT        1908
#define IDC_PLAN_DEP_RADIUS      1965
#define IDC_PLAN_DEST_RADIUS     1966
#define IDC_PLAN_NEW_BRIEFING    1575
#define IDC_PLAN_BRIEF_DEPARTURE 1968
#define IDC_PLAN_BRIEF_EN_ROUTE  1969
#define IDC_PLAN_BRIEF_ARRIVAL   1970
#define BMP_PLANNER_SHEET        19000
#define BMP_PLANNER_PAGE         19001
#define HELP_PLAN_MAP            20034
#define HELP_PLAN_WEATHER        20035
#define HELP_PLAN_ROUTE          20036
#define HELP_PLAN_DEPARTURE      20037
#define HELP_PLAN_DESTINATION    20038
#define IDS_PLAN_PAGE_MAP        19010
#define IDS_PLAN_PAGE_WEATHER    19011

// ---- Ground lessons, the co-pilot, exit and about boxes ----
#define PAL_GROUND_LESSONS       603
#define PAL_COPILOT              630
#define PAL_EXIT                 684
#define PAL_ABOUT                746
#define IDC_LESSON_LIST          1799
#define IDC_LESSON_TEXT          1800
#define IDC_COPILOT_ON           1245
#define IDC_COPILOT_HEADING      1247
#define IDC_COPILOT_NAVIGATION   1248
#define IDC_COPILOT_RADIOS       1249
#define IDC_COPILOT_TAKEOFF      1251
#define IDC_COPILOT_ALTITUDE     1252
#define IDC_COPILOT_ADVICE       1253
#define IDC_ABOUT_LIST           1789
// The lesson dialog's buttons (16): Cancel, play while choosing, stop while a clip plays.
#define IDS_LESSON_CANCEL        162
#define IDS_LESSON_PLAY          163
#define IDS_LESSON_STOP          164
// Lesson names (64) and descriptions (256), one of each for the 31 lessons in list order.
#define IDS_LESSON_NAME_FIRST    600
#define IDS_LESSON_TEXT_FIRST    700
// The about box's build lines (%d the build number) and the missing lesson clip (%s).
#define IDS_ABOUT_PROGRAM_BUILD  19200
#define IDS_ABOUT_COMMON_BUILD   19201
#define IDS_ABOUT_LANGUAGE_BUILD 19202
#define IDS_ABOUT_AREA_BUILD     19203
#define IDS_LESSON_MISSING       19204

// ---- The pilot's handbook ----
// The contents page's heading and a lesson page's back button (31).
#define IDS_HANDBOOK_BACK        15616

// The user's files that could not be written (said once per kind in a session).
#define IDS_USER_FILE_TITLE             19800
#define IDS_SETTINGS_NOT_SAVED          19801
#define IDS_SCREENSHOT_NOT_SAVED        19802
// The grid survey's end.
#define IDS_SURVEY_COMPLETED 19300
#define IDS_SURVEY_CANCELED  19301

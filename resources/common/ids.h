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
#define IDS_NOT_IN_BUILD        16603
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

// What IDS_NOT_IN_BUILD names: the parts of the program that later work builds, each
// worded to stand in that sentence.
#define IDS_PART_RELIABILITY         16620
#define IDS_PART_FUEL_LOADING        16621
#define IDS_PART_SENSITIVITY         16622
#define IDS_PART_PARTIAL_PANEL       16623
#define IDS_PART_AIRCRAFT_SELECTION  16624
#define IDS_PART_POSITION            16625
#define IDS_PART_LOGBOOKS            16626
#define IDS_PART_AIR_TRAFFIC         16627
#define IDS_PART_DATE_TIME           16628
#define IDS_PART_ATC                 16629
#define IDS_PART_SOUND               16630
#define IDS_PART_ABOUT               16631
#define IDS_PART_SELECT_PILOT        16632
#define IDS_PART_COPILOT             16633
#define IDS_PART_PILOT_STATUS        16634
#define IDS_PART_BRIGHTNESS          16635
#define IDS_PART_GRAPHICS            16636
#define IDS_PART_GROUND_LESSONS      16637
#define IDS_PART_HELP                16638
#define IDS_PART_WINDS_ALOFT         16639
#define IDS_PART_CLOUDS              16640
#define IDS_PART_SURFACE             16641
#define IDS_PART_BRIEFING            16642
#define IDS_PART_AIRPORTS            16643
#define IDS_PART_NAV_AIDS            16644
#define IDS_PART_FLIGHT_PLANNING     16645
#define IDS_PART_FLIGHT_LOG          16646
#define IDS_PART_OPEN_PLAN           16647
#define IDS_PART_SAVE_PLAN           16648
#define IDS_PART_OPEN_FLIGHT         16649
#define IDS_PART_FULL_SCREEN         16650
#define IDS_PART_RESTART             16651
#define IDS_PART_LINKED_ENGINES      16652
#define IDS_PART_AUTO_RUDDER         16653
#define IDS_PART_CRASH_DETECTION     16654
#define IDS_PART_COMPASS             16655
#define IDS_PART_DIGITAL_READOUT     16656
#define IDS_PART_TIME_OF_DAY         16657
#define IDS_PART_SLEW                16658
#define IDS_PART_PAUSE               16659
#define IDS_PART_FREEZE              16660
#define IDS_PART_SIM_RATE            16661
#define IDS_PART_GPS                 16662
#define IDS_PART_ATC_LANGUAGE        16663
#define IDS_PART_AUTO_DETAIL         16664
#define IDS_PART_ALTERNATE_GRAPHICS  16665
#define IDS_PART_COCKPIT_VIEWS       16666
#define IDS_PART_OUTSIDE_VIEWS       16667
#define IDS_PART_TOWER_VIEW          16668
#define IDS_PART_PANNING             16669
#define IDS_PART_HANDBOOK            16670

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

// The weather briefing's words: between direction and speed, calm, the flight-level prefix.
#define IDS_WIND_AT           385
#define IDS_WIND_CALM         386
#define IDS_WIND_FLIGHT_LEVEL 387

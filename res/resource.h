#pragma once

// Identifiers of the program's resources, controls, commands and prompts. Every number the
// program and its data tables use is named here once.

// Resources
#define IDD_ABOUTBOX 100
#define IDR_MAINFRAME 128
#define IDI_LOGFILE 129
#define IDD_CUTPAGE 130
#define IDD_APPENDPAGE 131
#define IDR_MENU_CUT 132
#define IDR_MENU_APPEND 133
#define IDR_TOOLBAR_CUT 134
#define IDR_TOOLBAR_APPEND 136
#define IDD_CUTPROPPAGE 138
#define IDR_POPUP_CUTSEL 139
#define IDR_POPUP_CUTNOSEL 140
#define IDD_PROGRESS 141
#define IDD_APPENDPROPPAGE 142
#define IDI_FILE 143
#define IDR_POPUP_APPENDITEM 144
#define IDR_POPUP_APPENDNOITEM 145
#define IDD_ADVANCEDPROPPAGE 146

// Controls
#define IDC_STATIC (-1)
#define IDC_FILELIST 1000
#define IDC_SIZE_640K 1001
#define IDC_SIZE_12M 1002
#define IDC_SIZE_720K 1003
#define IDC_SIZE_144M 1004
#define IDC_SIZE_FREE 1005
#define IDC_FREESIZE 1006
#define IDC_WRITEDIR 1007
#define IDC_TEXTCUTMODE 1008
#define IDC_LOGGING 1009
#define IDC_EXT_000 1010
#define IDC_EXT_001 1011
#define IDC_CUTSELECTONLY 1012
#define IDC_PROGRESS 1013
#define IDC_PROGRESS_TEXT 1014
#define IDC_FILETREE 1015
#define IDC_BROWSE 1016
#define IDC_LOGFILESAVE 1018
#define IDC_CHECKSUM 1019
#define IDC_LOGENC_UTF8 1020
#define IDC_LOGENC_CP932 1021
#define IDC_JOBS 1022

// The program's commands
#define ID_CUT_ADD 32772
#define ID_CUT_DELETE 32773
#define ID_CUT_DELETEALL 32774
#define ID_APPEND_OPENLOG 32775
#define ID_APPEND_ADD 32776
#define ID_APPEND_DELETE 32777
#define ID_CUT 32778
#define ID_APPEND 32779
#define ID_OPTIONS 32780
#define ID_APPEND_SORT 32782
#define ID_APPEND_NEW 32783
#define ID_APPEND_RENAME 32786

// Posted by a worker after each finished piece
#define ID_PROGRESS_STEP 34500

// The framework's standard commands and window ids
#define ID_SEPARATOR 0
#define ID_MENU_DUMMY 65535
#define ID_FILE_NEW 57600
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665
#define ID_HELP_INDEX 57666
#define ID_HELP_FINDER 57667
#define ID_HELP_USING 57668
#define ID_CONTEXT_HELP 57669
#define ID_HELP 57670
#define ID_DEFAULT_HELP 57671
#define ID_INDICATOR_EXT 59136
#define ID_INDICATOR_CAPS 59137
#define ID_INDICATOR_NUM 59138
#define ID_INDICATOR_SCRL 59139
#define ID_INDICATOR_OVR 59140
#define ID_INDICATOR_REC 59141
#define ID_INDICATOR_KANA 59142
#define ID_VIEW_TOOLBAR 59392
#define ID_VIEW_STATUS_BAR 59393
#define AFX_IDW_STATUS_BAR 59393

// The framework's standard strings
#define AFX_IDS_APP_TITLE 57344
#define AFX_IDS_IDLEMESSAGE 57345
#define AFX_IDS_HELPMODEMESSAGE 57346
#define AFX_IDS_SCRESTORE 61202
#define AFX_IDS_SCTASKLIST 61203

// The framework's standard prompts for a file that cannot be read; %1 is its path
#define AFX_IDP_ARCH_ENDOFFILE 61635
#define AFX_IDP_FILE_GENERIC 61665

// The framework's standard prompt when the document or its window cannot be made
#define AFX_IDP_FAILED_TO_CREATE_DOC 61700

// The framework's standard validation prompts of data exchange
#define AFX_IDP_PARSE_INT 61712
#define AFX_IDP_PARSE_INT_RANGE 61714

// The program's own strings
#define IDS_REGISTRY_KEY 61216
#define IDS_CUTADD_TITLE 61217
#define IDS_OPENLOG_TITLE 61218
#define IDS_APPENDADD_TITLE 61219
#define IDS_COLUMN_FILENAME 61232
#define IDS_COLUMN_SIZE 61233
#define IDS_OPTIONS_CAPTION 61264
#define IDS_CUTTING_TEXT 61280
#define IDS_JOINING_TEXT 61281
#define IDS_CUTTING_CAPTION 61282
#define IDS_JOINING_CAPTION 61283
#define IDS_BROWSE_TITLE 61284

// Prompts
#define IDP_CANNOT_OPEN 61248
#define IDP_MAPPING_FAILED 61249
#define IDP_WRITE_FAILED 61251
#define IDP_CANNOT_OPEN_WRITE 61252
#define IDP_DISK_FULL 61253
#define IDP_CANNOT_MAKE_FOLDER 61254
#define IDP_CANNOT_OPEN_LOG 61255
#define IDP_OUT_OF_MEMORY 61256
#define IDP_ALREADY_ADDED 61257
#define IDP_CANNOT_WRITE_LOG 61258
#define IDP_OVERWRITE 61259

// Dialog results and message box answers
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Message box styles: buttons in the low nibble, icon in the next
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONMASK 0x000000F0u

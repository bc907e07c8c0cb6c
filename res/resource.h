#pragma once

#include "platform/control_id.h"
#include "platform/prompt.h"
#include "res/command_id.h"

// Identifiers of the program's resources, controls, commands and prompts. Every number the
// program and its data tables use is named here once, typed: the strings as
// platform::StringId, the commands as res::CommandId, the controls as platform::ControlId
// (IDC_STATIC is -1), other unsigned ids, and the prompt port's own types for its answers and
// styles.

// Resources
inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDR_MAINFRAME = 128;
inline constexpr unsigned IDI_LOGFILE = 129;
inline constexpr unsigned IDD_CUTPAGE = 130;
inline constexpr unsigned IDD_APPENDPAGE = 131;
inline constexpr unsigned IDR_MENU_CUT = 132;
inline constexpr unsigned IDR_MENU_APPEND = 133;
inline constexpr unsigned IDR_TOOLBAR_CUT = 134;
inline constexpr unsigned IDR_TOOLBAR_APPEND = 136;
inline constexpr unsigned IDD_CUTPROPPAGE = 138;
inline constexpr unsigned IDR_POPUP_CUTSEL = 139;
inline constexpr unsigned IDR_POPUP_CUTNOSEL = 140;
inline constexpr unsigned IDD_PROGRESS = 141;
inline constexpr unsigned IDD_APPENDPROPPAGE = 142;
inline constexpr unsigned IDI_FILE = 143;
inline constexpr unsigned IDR_POPUP_APPENDITEM = 144;
inline constexpr unsigned IDR_POPUP_APPENDNOITEM = 145;
inline constexpr unsigned IDD_ADVANCEDPROPPAGE = 146;

// Controls
inline constexpr platform::ControlId IDC_STATIC{-1};
inline constexpr platform::ControlId IDC_FILELIST{1000};
inline constexpr platform::ControlId IDC_SIZE_640K{1001};
inline constexpr platform::ControlId IDC_SIZE_12M{1002};
inline constexpr platform::ControlId IDC_SIZE_720K{1003};
inline constexpr platform::ControlId IDC_SIZE_144M{1004};
inline constexpr platform::ControlId IDC_SIZE_FREE{1005};
inline constexpr platform::ControlId IDC_FREESIZE{1006};
inline constexpr platform::ControlId IDC_WRITEDIR{1007};
inline constexpr platform::ControlId IDC_TEXTCUTMODE{1008};
inline constexpr platform::ControlId IDC_LOGGING{1009};
inline constexpr platform::ControlId IDC_EXT_000{1010};
inline constexpr platform::ControlId IDC_EXT_001{1011};
inline constexpr platform::ControlId IDC_CUTSELECTONLY{1012};
inline constexpr platform::ControlId IDC_PROGRESS{1013};
inline constexpr platform::ControlId IDC_PROGRESS_TEXT{1014};
inline constexpr platform::ControlId IDC_FILETREE{1015};
inline constexpr platform::ControlId IDC_BROWSE{1016};
inline constexpr platform::ControlId IDC_LOGFILESAVE{1018};
inline constexpr platform::ControlId IDC_CHECKSUM{1019};
inline constexpr platform::ControlId IDC_LOGENC_UTF8{1020};
inline constexpr platform::ControlId IDC_LOGENC_CP932{1021};
inline constexpr platform::ControlId IDC_JOBS{1022};
inline constexpr platform::ControlId IDC_FLUSH_AUTO{1023};
inline constexpr platform::ControlId IDC_FLUSH_ALWAYS{1024};
inline constexpr platform::ControlId IDC_FLUSH_NEVER{1025};
inline constexpr platform::ControlId IDC_PROGRESS_FIGURES{1026};
inline constexpr platform::ControlId IDC_RECOVERY{1027};
inline constexpr platform::ControlId IDC_JOIN_SCRIPT{1028};

// The program's commands
inline constexpr res::CommandId ID_CUT_ADD{32772};
inline constexpr res::CommandId ID_CUT_DELETE{32773};
inline constexpr res::CommandId ID_CUT_DELETEALL{32774};
inline constexpr res::CommandId ID_APPEND_OPENLOG{32775};
inline constexpr res::CommandId ID_APPEND_ADD{32776};
inline constexpr res::CommandId ID_APPEND_DELETE{32777};
inline constexpr res::CommandId ID_CUT{32778};
inline constexpr res::CommandId ID_APPEND{32779};
inline constexpr res::CommandId ID_OPTIONS{32780};
inline constexpr res::CommandId ID_APPEND_SORT{32782};
inline constexpr res::CommandId ID_APPEND_NEW{32783};
inline constexpr res::CommandId ID_APPEND_RENAME{32786};

// Posted by a worker after each finished piece
inline constexpr unsigned ID_PROGRESS_STEP = 34500;
// Posted by a worker when a phase after the pieces begins (recovery data, a check, a repair)
inline constexpr unsigned ID_PROGRESS_PHASE = 34501;
// Posted, a few times a second, while such a phase adds its bytes
inline constexpr unsigned ID_PROGRESS_BYTES = 34502;

// The framework's standard commands and window ids
inline constexpr res::CommandId ID_SEPARATOR{0};
inline constexpr res::CommandId ID_MENU_DUMMY{65535};
inline constexpr res::CommandId ID_FILE_NEW{57600};
inline constexpr res::CommandId ID_APP_ABOUT{57664};
inline constexpr res::CommandId ID_APP_EXIT{57665};
inline constexpr res::CommandId ID_HELP_INDEX{57666};
inline constexpr res::CommandId ID_HELP_FINDER{57667};
inline constexpr res::CommandId ID_HELP_USING{57668};
inline constexpr res::CommandId ID_CONTEXT_HELP{57669};
inline constexpr res::CommandId ID_HELP{57670};
inline constexpr res::CommandId ID_DEFAULT_HELP{57671};
inline constexpr res::CommandId ID_INDICATOR_EXT{59136};
inline constexpr res::CommandId ID_INDICATOR_CAPS{59137};
inline constexpr res::CommandId ID_INDICATOR_NUM{59138};
inline constexpr res::CommandId ID_INDICATOR_SCRL{59139};
inline constexpr res::CommandId ID_INDICATOR_OVR{59140};
inline constexpr res::CommandId ID_INDICATOR_REC{59141};
inline constexpr res::CommandId ID_INDICATOR_KANA{59142};
inline constexpr res::CommandId ID_VIEW_TOOLBAR{59392};
inline constexpr res::CommandId ID_VIEW_STATUS_BAR{59393};
inline constexpr unsigned AFX_IDW_STATUS_BAR = 59393;

// The framework's standard strings
inline constexpr platform::StringId AFX_IDS_APP_TITLE{57344};
inline constexpr platform::StringId AFX_IDS_IDLEMESSAGE{57345};
inline constexpr platform::StringId AFX_IDS_HELPMODEMESSAGE{57346};
inline constexpr platform::StringId AFX_IDS_SCRESTORE{61202};
inline constexpr platform::StringId AFX_IDS_SCTASKLIST{61203};

// The framework's standard prompts for a file that cannot be read; %1 is its path
inline constexpr platform::StringId AFX_IDP_ARCH_ENDOFFILE{61635};
inline constexpr platform::StringId AFX_IDP_FILE_GENERIC{61665};

// The framework's standard prompt when the document or its window cannot be made
inline constexpr platform::StringId AFX_IDP_FAILED_TO_CREATE_DOC{61700};

// The framework's standard validation prompts of data exchange
inline constexpr platform::StringId AFX_IDP_PARSE_INT{61712};
inline constexpr platform::StringId AFX_IDP_PARSE_INT_RANGE{61714};

// The program's own strings
inline constexpr platform::StringId IDS_REGISTRY_KEY{61216};
inline constexpr platform::StringId IDS_CUTADD_TITLE{61217};
inline constexpr platform::StringId IDS_OPENLOG_TITLE{61218};
inline constexpr platform::StringId IDS_APPENDADD_TITLE{61219};
inline constexpr platform::StringId IDS_COLUMN_FILENAME{61232};
inline constexpr platform::StringId IDS_COLUMN_SIZE{61233};
inline constexpr platform::StringId IDS_OPTIONS_CAPTION{61264};
inline constexpr platform::StringId IDS_CUTTING_TEXT{61280};
inline constexpr platform::StringId IDS_JOINING_TEXT{61281};
inline constexpr platform::StringId IDS_CUTTING_CAPTION{61282};
inline constexpr platform::StringId IDS_JOINING_CAPTION{61283};
inline constexpr platform::StringId IDS_BROWSE_TITLE{61284};
// The progress dialog's line of text in the phases after the pieces.
inline constexpr platform::StringId IDS_PHASE_FINISHING{61297};
inline constexpr platform::StringId IDS_PHASE_CHECKING{61298};
inline constexpr platform::StringId IDS_PHASE_REBUILDING{61299};
// The progress dialog's line under its bar: done / total, rate, time left.
inline constexpr platform::StringId IDS_PROGRESS_FIGURES{61296};
// A joined file against its checksum file; a target's mark in the join tree.
inline constexpr platform::StringId IDS_CHECKSUM_FILES{61271};
inline constexpr platform::StringId IDS_CHECKSUM_TIP{61277};
// The detail of IDP_PIECE_MISSING: the number missing and the highest there.
inline constexpr platform::StringId IDS_PIECE_MISSING_DETAIL{61274};
// A desktop notification at the end of a long job: what ended, and how.
inline constexpr platform::StringId IDS_NOTIFY_CUT{61286};
inline constexpr platform::StringId IDS_NOTIFY_JOIN{61287};
inline constexpr platform::StringId IDS_END_COMPLETED{61288};
inline constexpr platform::StringId IDS_END_CANCELLED{61289};
inline constexpr platform::StringId IDS_END_FAILED{61290};
inline constexpr platform::StringId IDS_END_MISMATCH{61291};
// The screen reader's names of the cut list and the join tree.
inline constexpr platform::StringId IDS_ACC_FILELIST{61292};
inline constexpr platform::StringId IDS_ACC_FILETREE{61293};

// Prompts
inline constexpr platform::StringId IDP_CANNOT_OPEN{61248};
inline constexpr platform::StringId IDP_MAPPING_FAILED{61249};
inline constexpr platform::StringId IDP_WRITE_FAILED{61251};
inline constexpr platform::StringId IDP_CANNOT_OPEN_WRITE{61252};
inline constexpr platform::StringId IDP_DISK_FULL{61253};
inline constexpr platform::StringId IDP_CANNOT_MAKE_FOLDER{61254};
inline constexpr platform::StringId IDP_CANNOT_OPEN_LOG{61255};
inline constexpr platform::StringId IDP_OUT_OF_MEMORY{61256};
inline constexpr platform::StringId IDP_ALREADY_ADDED{61257};
inline constexpr platform::StringId IDP_CANNOT_WRITE_LOG{61258};
inline constexpr platform::StringId IDP_OVERWRITE{61259};
// The program's own: another run is using the outputs of this one; %1 names the file
inline constexpr platform::StringId IDP_IN_USE{61260};
// The program's own: the causes a run ends with that the prompts above do not name.
inline constexpr platform::StringId IDP_TOO_MANY_FILES{61261};
inline constexpr platform::StringId IDP_SOURCE_CHANGED{61262};
inline constexpr platform::StringId IDP_CANNOT_START_THREAD{61263};
// The program's own: recovery data before a join.
inline constexpr platform::StringId IDP_OFFER_REPAIR{61265};
inline constexpr platform::StringId IDP_REPAIR_FAILED{61266};
// Beyond the original: a join that does not match its checksum file, and a numbered piece
// whose set cannot be gathered.
inline constexpr platform::StringId IDP_CHECKSUM_MISMATCH{61270};
inline constexpr platform::StringId IDP_NO_FIRST_PIECE{61272};
inline constexpr platform::StringId IDP_PIECE_MISSING{61273};
inline constexpr platform::StringId IDP_FOLDER_UNREADABLE{61275};
// Beyond the original: pieces a join found not to be what their set says, with nothing to
// rebuild them from.
inline constexpr platform::StringId IDP_PIECE_DAMAGED{61276};
// Beyond the original: a side file of a cut that cannot be written, and what stands at a
// piece's name that a piece may not replace.
inline constexpr platform::StringId IDP_CANNOT_WRITE_CHECKSUMS{61320};
inline constexpr platform::StringId IDP_CANNOT_WRITE_RECOVERY{61321};
inline constexpr platform::StringId IDP_NOT_A_FILE{61322};
inline constexpr platform::StringId IDP_PIECE_IS_SOURCE{61323};
// Something other than a lock file has the name of a run's lock; %1 names it.
inline constexpr platform::StringId IDP_LOCK_BLOCKED{61330};
// The source of a cut changed, or became shorter, while it was cut; %1 names it.
inline constexpr platform::StringId IDP_SOURCE_CHANGED_WHILE_CUT{61331};
inline constexpr platform::StringId IDP_SOURCE_SHORTENED{61332};
// A piece read again for its recovery data is not what it was when first read; %1 names it.
inline constexpr platform::StringId IDP_PIECE_CHANGED_WHILE_CUT{61336};
// Numbered pieces joined without a log that may not come from one cut: the log beside them
// names other pieces (%1 the log), or a piece is not the size of those before it (%1 the piece).
inline constexpr platform::StringId IDP_SET_LOG_DIFFERS{61333};
inline constexpr platform::StringId IDP_SET_SIZES_DIFFER{61334};
// The source of a cut is a pipe or a device, which cannot be mapped; %1 names it.
inline constexpr platform::StringId IDP_SOURCE_NOT_A_FILE{61335};
// Under a checksum mismatch: the pieces whose own line does not match (%1 their names).
inline constexpr platform::StringId IDS_CHECKSUM_BAD_PIECES{61340};
// The status bar after a cancelled cut: %1 pieces stay, and no log file was written.
inline constexpr platform::StringId IDS_CUT_CANCELLED_PIECES{61341};
// The join script beside a cut's log cannot be written; %1 names it.
inline constexpr platform::StringId IDP_CANNOT_WRITE_JOIN_SCRIPT{61360};
// The cut size is larger than the output folder's file system holds in one file (FAT: 4 GiB -
// 1); %1 names the folder.
inline constexpr platform::StringId IDP_PIECE_TOO_LARGE{61370};
// A folder given to cut (dropped, chosen or named on the command line); %1 names it.
inline constexpr platform::StringId IDP_FOLDER_NOT_CUT{61380};
// Between the names of pieces listed in one message.
inline constexpr platform::StringId IDS_LIST_SEPARATOR{61390};

// Dialog results and message box answers
inline constexpr platform::Answer IDOK = platform::kAnswerOk;
inline constexpr platform::Answer IDCANCEL = platform::kAnswerCancel;
inline constexpr platform::Answer IDABORT = platform::kAnswerAbort;
inline constexpr platform::Answer IDRETRY = platform::kAnswerRetry;
inline constexpr platform::Answer IDIGNORE = platform::kAnswerIgnore;
inline constexpr platform::Answer IDYES = platform::kAnswerYes;
inline constexpr platform::Answer IDNO = platform::kAnswerNo;

// Message box styles: the buttons, and the icon, combined as MB_YESNO | MB_ICONEXCLAMATION
inline constexpr platform::Buttons MB_OK = platform::Buttons::kOk;
inline constexpr platform::Buttons MB_OKCANCEL = platform::Buttons::kOkCancel;
inline constexpr platform::Buttons MB_ABORTRETRYIGNORE = platform::Buttons::kAbortRetryIgnore;
inline constexpr platform::Buttons MB_YESNOCANCEL = platform::Buttons::kYesNoCancel;
inline constexpr platform::Buttons MB_YESNO = platform::Buttons::kYesNo;
inline constexpr platform::Buttons MB_RETRYCANCEL = platform::Buttons::kRetryCancel;
inline constexpr platform::Buttons MB_REPAIRJOIN = platform::Buttons::kRepairJoin;
inline constexpr platform::Icon MB_ICONHAND = platform::Icon::kHand;
inline constexpr platform::Icon MB_ICONQUESTION = platform::Icon::kQuestion;
inline constexpr platform::Icon MB_ICONEXCLAMATION = platform::Icon::kExclamation;
inline constexpr platform::Icon MB_ICONASTERISK = platform::Icon::kAsterisk;

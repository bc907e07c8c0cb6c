#pragma once

#include <cstdint>
#include <string>

#include "settings/setting_value.h"

// Every value the program keeps in its profile, each declared once. The names, sections,
// types and defaults are those of the stored files: changing one loses what users stored.
namespace settings {

inline constexpr std::string_view kSettingsSection = "Settings";

// The nine settings, in the order the document reads and writes them.
inline constexpr SettingValue<int> kSize{kSettingsSection, "Size", 3};
inline constexpr SettingValue<std::uint32_t> kFreeSize{kSettingsSection, "FreeSize", 512000};
inline constexpr SettingValue<bool> kCutSelectOnly{kSettingsSection, "CutSelectOnly", false};
inline constexpr SettingValue<int> kExt{kSettingsSection, "Ext", 0};
inline constexpr SettingValue<bool> kLogging{kSettingsSection, "Logging", true};
inline constexpr SettingValue<bool> kTextCutMode{kSettingsSection, "TextCutMode", false};
inline constexpr SettingValue<std::string> kCutWriteDir{kSettingsSection, "CutWriteDir", ""};
inline constexpr SettingValue<std::string> kAppendWriteDir{kSettingsSection, "AppendWriteDir", ""};
inline constexpr SettingValue<bool> kLogFileSave{kSettingsSection, "LogFileSave", false};

// The main frame's window values, in the same section.
inline constexpr SettingValue<int> kWindowLeft{kSettingsSection, "WindowLeft", 0};
inline constexpr SettingValue<int> kWindowTop{kSettingsSection, "WindowTop", 0};
inline constexpr SettingValue<bool> kShowToolbar{kSettingsSection, "ShowToolbar", true};
// Stored as the visibility bit of the bar's window style; any other non-zero value is shown.
inline constexpr SettingValue<int> kShowStatusBar{kSettingsSection, "ShowStatusBar", 1};
inline constexpr int kVisibleStyle = 0x10000000;

// The page the view's sheet showed last: 0 the Cut page, 1 the Join page.
inline constexpr SettingValue<int> kActivePage{"KestrupSheet", "ActivePage", 0};

// The cut list's column widths in pixels.
inline constexpr SettingValue<int> kFileNameWidth{"FileListCtrl", "FileNameWidth", 150};
inline constexpr SettingValue<int> kSizeWidth{"FileListCtrl", "SizeWidth", 100};

// The options sheet's third page "詳細": what the window does beyond the two original pages.
// Read at start and written at exit with the nine settings.
inline constexpr std::string_view kAdvancedSection = "Advanced";
// A checksum file (sha256sum's format) beside the log of each cut.
inline constexpr SettingValue<bool> kChecksum{kAdvancedSection, "Checksum", false};
// A join script (movie.join.sh) beside the log of each cut.
inline constexpr SettingValue<bool> kJoinScript{kAdvancedSection, "JoinScript", false};
// The names in a log file: 0 UTF-8, 1 CP932 (for a log that goes back to Windows).
inline constexpr SettingValue<int> kLogEncoding{kAdvancedSection, "LogEncoding", 0};
// How many pieces a cut writes at once; 0 lets the program choose by the cores.
inline constexpr SettingValue<int> kJobs{kAdvancedSection, "Jobs", 0};
inline constexpr int kMaxJobs = 64;
// When a run brings what it wrote to the disk: 0 automatic (on media that can leave the
// machine), 1 always, 2 never (the kernel's write-back). Any other value reads as automatic.
inline constexpr SettingValue<int> kFlush{kAdvancedSection, "Flush", 0};
// Recovery data (PAR2) beside the log of each cut, as a percentage of the pieces' blocks: 0
// writes none.
inline constexpr SettingValue<int> kRecoveryPercent{kAdvancedSection, "RecoveryPercent", 0};
inline constexpr int kMaxRecoveryPercent = 100;

}  // namespace settings

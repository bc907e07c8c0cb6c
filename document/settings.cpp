/*
 * Moves the user's settings between the profile and the running program. Load fills the caller's
 * variables and the static members of CCutFile and CAppendFile, and Save reads those same members
 * back. The cut size itself is not stored: it is worked out from the stored index and free size.
 */
#include "document/settings.h"

#include <array>
#include <string>

#include "engine/append_file.h"
#include "engine/cut_file.h"
#include "framework/profile.h"

namespace {

constexpr const char* kSection = "Settings";

constexpr std::array<std::uint32_t, 4> kPresets = {637952, 730112, 1250304, 1457152};
// The index just past the table. A fifth entry in kPresets would take index 4 first and hide the
// free size, so the two change together.
constexpr int kFreePreset = 4;

}  // namespace

void CSettings::Load(int& nSize, std::uint32_t& dwFreeSize, bool& bCutSelectOnly,
                     bool& bLogFileSave) {
    using profile::GetProfileInt;
    using profile::GetProfileString;
    nSize = GetProfileInt(kSection, "Size", 3);
    dwFreeSize = static_cast<std::uint32_t>(GetProfileInt(kSection, "FreeSize", 512000));
    bCutSelectOnly = GetProfileInt(kSection, "CutSelectOnly", 0) != 0;
    CCutFile::m_nExtStart = GetProfileInt(kSection, "Ext", 0);
    CCutFile::m_bLogging = GetProfileInt(kSection, "Logging", 1) != 0;
    CCutFile::m_bTextCutMode = GetProfileInt(kSection, "TextCutMode", 0) != 0;
    CCutFile::SetCutWriteDir(GetProfileString(kSection, "CutWriteDir", ""));
    CAppendFile::SetAppendWriteDir(GetProfileString(kSection, "AppendWriteDir", ""));
    bLogFileSave = GetProfileInt(kSection, "LogFileSave", 0) != 0;
    // Comes after both values are read, since it needs them. With nothing stored, index 3 gives
    // 1457152.
    ApplyPreset(nSize, dwFreeSize);
}

void CSettings::Save(int nSize, std::uint32_t dwFreeSize, bool bCutSelectOnly, bool bLogFileSave) {
    using profile::WriteProfileInt;
    using profile::WriteProfileString;
    WriteProfileInt(kSection, "Size", nSize);
    // Sizes above the int range go out negative, 3000000000 as -1294967296, and the cast in Load
    // turns them back.
    WriteProfileInt(kSection, "FreeSize", static_cast<int>(dwFreeSize));
    WriteProfileInt(kSection, "CutSelectOnly", bCutSelectOnly);
    WriteProfileInt(kSection, "Ext", CCutFile::m_nExtStart);
    WriteProfileInt(kSection, "Logging", CCutFile::m_bLogging);
    WriteProfileInt(kSection, "TextCutMode", CCutFile::m_bTextCutMode);
    WriteProfileString(kSection, "CutWriteDir", CCutFile::GetCutWriteDir());
    WriteProfileString(kSection, "AppendWriteDir", CAppendFile::GetAppendWriteDir());
    WriteProfileInt(kSection, "LogFileSave", bLogFileSave);
}

std::optional<std::uint32_t> CSettings::PresetCutSize(int nSize, std::uint32_t dwFreeSize) {
    // Compared unsigned, so a negative index is simply not a preset.
    const auto index = static_cast<unsigned>(nSize);
    // An index of -1 becomes 4294967295 here, so it fails both tests and ends at nullopt.
    if (index < kPresets.size()) return kPresets[index];
    if (index == kFreePreset && dwFreeSize >= 1) return dwFreeSize;
    return std::nullopt;
}

void CSettings::ApplyPreset(int nSize, std::uint32_t dwFreeSize) {
    if (const auto size = PresetCutSize(nSize, dwFreeSize)) CCutFile::m_dwCutSize = *size;
}

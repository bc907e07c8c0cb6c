#pragma once

#include <cstdint>
#include <optional>

// The nine user settings of the profile section "Settings". Four belong to the document (or
// another front end) and are passed in; the rest are the engine's class-wide values, set and
// read here directly. Needs Qt Core only, so the command-line tool shares it.
class CSettings {
public:
    // Reads the section in its fixed order, the folders through the engines' setters, then sets
    // the cut size from the preset table. Missing values read as their defaults.
    static void Load(int& nSize, std::uint32_t& dwFreeSize, bool& bCutSelectOnly,
                     bool& bLogFileSave);
    // Writes all nine values in the same order, defaults included.
    static void Save(int nSize, std::uint32_t dwFreeSize, bool bCutSelectOnly, bool bLogFileSave);

    // The cut size of preset nSize (0 to 3), or the free size for 4; nullopt for any other
    // index, and for a free size of 0 that would give pieces of nothing.
    static std::optional<std::uint32_t> PresetCutSize(int nSize, std::uint32_t dwFreeSize);
    // Sets the cut size from the preset table; where it has no size, the cut size stays.
    static void ApplyPreset(int nSize, std::uint32_t dwFreeSize);
};

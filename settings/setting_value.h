#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace settings {

// One value of the profile: its section, its entry and its default, with the type it has in
// the program. Numbers and flags are stored as 32-bit numbers (a flag as 0 or 1, an unsigned
// number as its signed bit pattern), text as text. A missing value reads as the default.
// Implemented for int, std::uint32_t, bool and std::string.
template <typename T>
class SettingValue {
public:
    // Text defaults are views, so that every declaration can be a constant.
    using DefaultType = std::conditional_t<std::is_same_v<T, std::string>, std::string_view, T>;

    constexpr SettingValue(std::string_view section, std::string_view entry,
                           DefaultType defaultValue)
        : m_section(section), m_entry(entry), m_default(defaultValue) {}

    // Reads the profile afresh, so a value another process wrote is seen.
    T Get() const;
    void Set(const T& value) const;

    constexpr std::string_view Entry() const { return m_entry; }
    constexpr DefaultType Default() const { return m_default; }

private:
    std::string_view m_section;
    std::string_view m_entry;
    DefaultType m_default;
};

extern template class SettingValue<int>;
extern template class SettingValue<std::uint32_t>;
extern template class SettingValue<bool>;
extern template class SettingValue<std::string>;

}  // namespace settings

/*
 * Moves typed values to and from the profile's two stored forms, number and text, with the branch
 * picked at compile time by T. The member templates are defined here, so other files can link just
 * the types instantiated at the end.
 */
#include "settings/setting_value.h"

#include "settings/profile.h"

namespace settings {

template <typename T>
T SettingValue<T>::Get() const {
    if constexpr (std::is_same_v<T, std::string>) {
        return profile::GetProfileString(m_section, m_entry, m_default);
    } else if constexpr (std::is_same_v<T, bool>) {
        return profile::GetProfileInt(m_section, m_entry, m_default ? 1 : 0) != 0;
    } else {
        // A std::uint32_t above the int range survives the round trip: 4294967295 is stored as -1
        // and cast back.
        return static_cast<T>(
            profile::GetProfileInt(m_section, m_entry, static_cast<int>(m_default)));
    }
}

template <typename T>
void SettingValue<T>::Set(const T& value) const {
    if constexpr (std::is_same_v<T, std::string>) {
        profile::WriteProfileString(m_section, m_entry, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        profile::WriteProfileInt(m_section, m_entry, value ? 1 : 0);
    } else {
        profile::WriteProfileInt(m_section, m_entry, static_cast<int>(value));
    }
}

template class SettingValue<int>;
template class SettingValue<std::uint32_t>;
template class SettingValue<bool>;
template class SettingValue<std::string>;

}  // namespace settings

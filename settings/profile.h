#pragma once

#include <string>
#include <string_view>

// The application profile: per-user values in sections, kept by QSettings under the
// organisation "Orlenby" and the application "Kestrup" ($XDG_CONFIG_HOME/Orlenby/Kestrup.conf).
// The program reads and writes its values through their declarations in stored_values.h.
namespace profile {

int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue);
std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view defaultValue);
void WriteProfileInt(std::string_view section, std::string_view entry, int value);
void WriteProfileString(std::string_view section, std::string_view entry, std::string_view value);

}  // namespace profile

/*
 * Declares a record of version texts and the function that returns it; the numbers are display
 * strings, so comparing versions would need parsing them first.
 */
#pragma once

#include <string_view>

namespace res {

// The program's version record.
struct VersionInfo {
    std::string_view fileVersion;     // "2, 1, 0, 0"
    std::string_view productVersion;  // "2, 1, 0, 0"
    std::string_view companyName;
    std::string_view fileDescription;
    std::string_view internalName;
    std::string_view originalFilename;
    std::string_view productName;
    std::string_view legalCopyright;
};

const VersionInfo& GetVersionInfo();

}  // namespace res

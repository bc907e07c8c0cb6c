/*
 * Returns one shared compile-time record; its values are positional and must follow the field
 * order of VersionInfo.
 */
#include "res/version_info.h"

namespace res {

const VersionInfo& GetVersionInfo() {
    static constexpr VersionInfo info{
        "2, 1, 0, 0",   "2, 1, 0, 0",  "Orlenby",      "Kestrup",
        "Kestrup 2.10", "Kestrup.exe", "Kestrup 2.10", "Copyright (C) 2026 Orlenby",
    };
    return info;
}

}  // namespace res

#include "platform/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace platform {
namespace {

// A transport libdbus does not know: it fails to parse it and goes no further.
constexpr const char* kNoBus = "disabled:";

}  // namespace

bool SessionBusThere() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return std::string_view(address) != kNoBus;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    struct stat st {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void KeepSessionBusFromStarting() {
    if (!SessionBusThere()) ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
}

}  // namespace platform

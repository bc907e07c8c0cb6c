#include "platform/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace platform {
namespace {

// A transport libdbus does not know: it fails to parse it and goes no further.
constexpr const char* kNoBus = "disabled:";

// The user's bus socket; empty when there is none.
std::string UserBusSocket() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return {};
    std::string path = std::string(runtime) + "/bus";
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) ? path : std::string();
}

bool AddressGiven() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address != nullptr && *address != '\0';
}

}  // namespace

bool SessionBusThere() {
    if (AddressGiven()) return std::string_view(std::getenv("DBUS_SESSION_BUS_ADDRESS")) != kNoBus;
    return !UserBusSocket().empty();
}

void ChooseSessionBus() {
    if (AddressGiven()) return;
    const std::string socket = UserBusSocket();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", socket.empty() ? kNoBus : ("unix:path=" + socket).c_str(),
             1);
}

}  // namespace platform

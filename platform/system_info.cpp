#include "platform/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

std::string GetModulePath() {
    std::vector<char> buffer(1024);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        }
        buffer.resize(buffer.size() * 2);
    }
}

int GetOsMajorVersion() {
    struct utsname name;
    if (::uname(&name) != 0) return 0;
    return std::atoi(name.release);
}

}  // namespace platform

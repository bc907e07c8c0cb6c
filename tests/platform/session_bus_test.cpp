#include "platform/session_bus.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// The bus's two variables for the test's life, restored after.
class BusEnvironment {
public:
    BusEnvironment() {
        for (int i = 0; i < 2; ++i) {
            if (const char* value = std::getenv(kNames[i])) m_old[i] = value;
        }
    }
    ~BusEnvironment() {
        for (int i = 0; i < 2; ++i) Set(kNames[i], m_old[i]);
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    static constexpr const char* kNames[2] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};

private:
    std::optional<std::string> m_old[2];
};

int ListenAt(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
}

// A bus is there when its address is given or the user's bus socket exists; anything else at
// the socket's name, or nothing at all, is no bus. The address chosen is the one given, else
// the socket's, else one that cannot start a daemon and is then not taken for a bus.
TEST(SessionBus, ThereOnlyWithAnAddressOrTheUserBusSocket) {
    BusEnvironment saved;
    test_support::TempDir withSocket;
    const int fd = ListenAt(withSocket / "bus");
    test_support::TempDir withFile;
    ASSERT_EQ(::close(::creat((withFile / "bus").c_str(), 0600)), 0);
    test_support::TempDir empty;
    const struct {
        const char* label;
        std::optional<std::string> address;
        std::optional<std::string> runtime;
        bool there;
        std::optional<std::string> chosen;  // none: an address for no bus
    } cases[] = {
        {"an address", "unix:path=/run/user/1000/bus", std::nullopt, true,
         "unix:path=/run/user/1000/bus"},
        {"an address beside the socket", "tcp:host=localhost,port=1", withSocket.Path(), true,
         "tcp:host=localhost,port=1"},
        {"an empty address and no runtime folder", "", std::nullopt, false, std::nullopt},
        {"the user bus socket", std::nullopt, withSocket.Path(), true,
         "unix:path=" + (withSocket / "bus")},
        {"a plain file at the socket's name", std::nullopt, withFile.Path(), false, std::nullopt},
        {"an empty runtime folder", std::nullopt, empty.Path(), false, std::nullopt},
        {"nothing", std::nullopt, std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BusEnvironment::Set("DBUS_SESSION_BUS_ADDRESS", c.address);
        BusEnvironment::Set("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(platform::SessionBusThere(), c.there);
        platform::ChooseSessionBus();
        const char* after = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        ASSERT_NE(after, nullptr);
        if (c.chosen) {
            EXPECT_EQ(after, *c.chosen);
            EXPECT_TRUE(platform::SessionBusThere());
        } else {
            EXPECT_NE(std::string(after), c.address.value_or(""));
            EXPECT_FALSE(platform::SessionBusThere());
        }
    }
    ::close(fd);
}

}  // namespace

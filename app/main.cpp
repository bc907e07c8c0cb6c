#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/kestrup_app.h"
#include "app/window_language.h"
#include "framework/qt_locale.h"
#include "framework/qt_options.h"
#include "platform/process_setup.h"
#include "platform/session_bus.h"
#include "platform/standard_output.h"

namespace {

// What the command line asks of the program before Qt is made.
enum class Need {
    kWindow,    // files, the page for them and Qt's own options: Qt takes its options and
                // connects to the display
    kTerminal,  // --help, --version or an option refused: answered without a display
    kQtHelp,    // --help-all, which lists Qt's options too: a Qt with no screen to draw on
};

Need WhatIsNeeded(const std::vector<std::string>& arguments) {
    std::string_view page;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--") break;
        if (const std::size_t length = framework::QtOptionLength(arguments, i)) {
            i += length - 1;
        } else if (argument == "--help-all") {
            return Need::kQtHelp;
        } else if (argument == "--cut" || argument == "--join") {
            // The two together are refused.
            if (!page.empty() && page != argument) return Need::kTerminal;
            page = argument;
        } else if (argument.size() > 1 && argument[0] == '-') {
            return Need::kTerminal;
        }
    }
    return Need::kWindow;
}

// The arguments without Qt's options before the first "--", for a Qt that does not read them.
std::vector<char*> WithoutQtOptions(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv, argv + argc);
    std::vector<char*> kept{argv[0]};
    bool bEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::size_t length = bEnded ? 0 : framework::QtOptionLength(arguments, i);
        if (length > 0) {
            i += length - 1;
        } else {
            bEnded = bEnded || arguments[i] == "--";
            kept.push_back(argv[i]);
        }
    }
    kept.push_back(nullptr);
    return kept;
}

bool ConnectsTo(int family, const sockaddr* address, socklen_t length) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = ::connect(fd, address, length) == 0;
    ::close(fd);
    return connected;
}

// A socket's path, with a leading '@' for Linux's abstract namespace.
bool ConnectsToLocal(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (path[0] == '@') address.sun_path[0] = '\0';
    return ConnectsTo(AF_UNIX, reinterpret_cast<const sockaddr*>(&address),
                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size()));
}

// Only whether something listens where the display is ([host]:number[.screen]): what Xlib
// itself would try first. Whether it lets us in is left to Qt.
bool XServerAnswers(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = display.substr(0, colon);
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    if (!host.empty() && host[0] == '/') return ConnectsToLocal(host);
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + number;
        return ConnectsToLocal("@" + path) || ConnectsToLocal(path);
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(6000 + std::stoi(number));
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
    bool answered = false;
    for (const addrinfo* a = found; a != nullptr && !answered; a = a->ai_next) {
        answered = ConnectsTo(a->ai_family, a->ai_addr, a->ai_addrlen);
    }
    ::freeaddrinfo(found);
    return answered;
}

bool CompositorAnswers(const std::string& display) {
    if (display.empty()) return false;
    if (display[0] == '/') return ConnectsToLocal(display);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != '\0' &&
           ConnectsToLocal(std::string(runtime) + "/" + display);
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Qt's xcb and wayland plugins abort the program when their display does not answer; told here
// instead, before Qt tries, with exit status 1. Any other platform (offscreen, minimal, vnc...)
// needs none. Qt's own order: -platform, then QT_QPA_PLATFORM (a list tried in turn), then
// Wayland when its display is set, else X.
bool DisplayAnswers(const std::vector<std::string>& arguments) {
    std::string platforms = Environment("QT_QPA_PLATFORM");
    std::string xDisplay = Environment("DISPLAY");
    for (std::size_t i = 1; i + 1 < arguments.size() && arguments[i] != "--"; ++i) {
        if (arguments[i] == "-platform" || arguments[i] == "--platform")
            platforms = arguments[i + 1];
        if (arguments[i] == "-display" || arguments[i] == "--display") xDisplay = arguments[i + 1];
    }
    const std::string wayland = Environment("WAYLAND_DISPLAY");
    if (platforms.empty()) platforms = wayland.empty() ? "xcb" : "wayland;xcb";
    const bool socketGiven = !Environment("WAYLAND_SOCKET").empty();
    std::size_t start = 0;
    while (start <= platforms.size()) {
        const std::size_t end = std::min(platforms.find(';', start), platforms.size());
        const std::string entry = platforms.substr(start, end - start);
        const std::string name = entry.substr(0, entry.find(':'));
        start = end + 1;
        if (name == "xcb") {
            if (XServerAnswers(xDisplay)) return true;
        } else if (name.starts_with("wayland")) {
            if (socketGiven || CompositorAnswers(wayland.empty() ? "wayland-0" : wayland)) {
                return true;
            }
        } else if (!name.empty()) {
            return true;
        }
    }
    const std::string shown = xDisplay.empty() ? wayland : xDisplay;
    if (shown.empty()) {
        std::fputs(
            "kestrup: no display is set (DISPLAY or WAYLAND_DISPLAY); kestrup-cli works "
            "without one\n",
            stderr);
    } else {
        std::fprintf(stderr,
                     "kestrup: cannot open the display '%s' (no X server or Wayland compositor "
                     "answered); kestrup-cli works without one\n",
                     shown.c_str());
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    platform::PrepareProcess();
    platform::ChooseSessionBus();
    const Need need = WhatIsNeeded(std::vector<std::string>(argv, argv + argc));
    std::vector<char*> kept;
    std::unique_ptr<QCoreApplication> application;
    if (need == Need::kTerminal) {
        kept = WithoutQtOptions(argc, argv);
        argc = static_cast<int>(kept.size()) - 1;
        argv = kept.data();
        application = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        if (need == Need::kWindow && !DisplayAnswers(std::vector<std::string>(argv, argv + argc))) {
            return 1;
        }
        // A -platform given wins over this.
        if (need == Need::kQtHelp) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's file and folder choosers speak the window's language.
        application = framework::CreateApplicationInLocale(
            argc, argv, WindowLanguage::Current().locale.c_str());
    }
    CKestrupApp app;
    // What Qt leaves of the arguments, as bytes: a file name need not be valid UTF-8.
    app.SetArguments(std::vector<std::string>(argv, argv + argc));
    // Answered on the terminal (--help, --version): the answer must have been written.
    if (!app.InitInstance()) return platform::CloseStandardOutput("kestrup", app.ExitInstance());
    return app.Run();
}

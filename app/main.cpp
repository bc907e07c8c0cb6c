#include <QApplication>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/kestrup_app.h"
#include "platform/process_setup.h"

namespace {

// The program's only options (--help, --version, or one it refuses) are answered in the
// terminal, so they need no display: ssh without X forwarding, a package's build check.
bool AnswersInTerminal(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (argv[i][0] == '-' && argv[i][1] != '\0') return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    platform::PrepareProcess();
    const std::unique_ptr<QCoreApplication> application =
        AnswersInTerminal(argc, argv) ? std::make_unique<QCoreApplication>(argc, argv)
                                      : std::make_unique<QApplication>(argc, argv);
    CKestrupApp app;
    // What Qt leaves of the arguments, as bytes: a file name need not be valid UTF-8.
    app.SetArguments(std::vector<std::string>(argv, argv + argc));
    if (!app.InitInstance()) return app.ExitInstance();
    return app.Run();
}

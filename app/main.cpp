#include <QCoreApplication>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/kestrup_app.h"
#include "engine/sha256.h"
#include "framework/qt_locale.h"
#include "framework/qt_options.h"
#include "platform/process_setup.h"
#include "platform/standard_output.h"

namespace {

// What the command line asks of the program before Qt is made.
enum class Need {
    kWindow,    // files and Qt's own options: Qt takes its options and connects to the display
    kTerminal,  // --help, --version or an option refused: answered without a display
    kQtHelp,    // --help-all, which lists Qt's options too: a Qt with no screen to draw on
};

Need WhatIsNeeded(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--") break;
        if (const std::size_t length = framework::QtOptionLength(arguments, i)) {
            i += length - 1;
        } else if (argument == "--help-all") {
            return Need::kQtHelp;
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

}  // namespace

int main(int argc, char* argv[]) {
    platform::PrepareProcess();
    CSha256::Preload();
    const Need need = WhatIsNeeded(std::vector<std::string>(argv, argv + argc));
    std::vector<char*> kept;
    std::unique_ptr<QCoreApplication> application;
    if (need == Need::kTerminal) {
        kept = WithoutQtOptions(argc, argv);
        argc = static_cast<int>(kept.size()) - 1;
        argv = kept.data();
        application = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        // A -platform given wins over this.
        if (need == Need::kQtHelp) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The window is Japanese; so are Qt's file and folder choosers.
        application = framework::CreateApplicationInLocale(argc, argv, "ja_JP.UTF-8");
    }
    CKestrupApp app;
    // What Qt leaves of the arguments, as bytes: a file name need not be valid UTF-8.
    app.SetArguments(std::vector<std::string>(argv, argv + argc));
    // Answered on the terminal (--help, --version): the answer must have been written.
    if (!app.InitInstance()) return platform::CloseStandardOutput("kestrup", app.ExitInstance());
    return app.Run();
}

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_texts.h"
#include "cli/cut_command.h"
#include "cli/interrupt_watcher.h"
#include "cli/join_command.h"
#include "cli/printable.h"
#include "cli/repair_command.h"
#include "cli/show_command.h"
#include "cli/verify_command.h"
#include "platform/process_setup.h"
#include "platform/standard_output.h"
#include "res/version_info.h"

namespace {

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
};

// Each subcommand parses the arguments after its name and returns the exit status.
constexpr Command kCommands[] = {
    {"cut", RunCutCommand},       {"join", RunJoinCommand},     {"show", RunShowCommand},
    {"verify", RunVerifyCommand}, {"repair", RunRepairCommand},
};

// As GNU's tools give it: the program, the package and its version, the copyright.
void PrintVersion() {
    const res::VersionInfo& info = res::GetVersionInfo();
    std::string version(info.productVersion);
    std::erase(version, ' ');
    std::replace(version.begin(), version.end(), ',', '.');
    std::printf("kestrup-cli (Kestrup) %s\n%.*s\n", version.c_str(),
                static_cast<int>(info.legalCopyright.size()), info.legalCopyright.data());
}

// Out of memory or of threads outside a run (the terminal session's own thread, the lists of
// jobs) is an error like any other: said, with exit status 1, never an abort.
int Run(const Command& command, const std::vector<std::string>& args) {
    try {
        return command.run(args);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "kestrup-cli: %s\n", GetText(Text::kOutOfMemory).data());
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "kestrup-cli: %s\n", e.what());
    }
    return 1;
}

// Memory that runs out inside a library function that may not throw (Qt's settings, read
// before a run) ends in terminate, past Run's handler: said the same way, and exit status 1.
// What the run left under hidden names the next run clears, as after a kill.
[[noreturn]] void OnTerminate() {
    try {
        if (const std::exception_ptr thrown = std::current_exception())
            std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
        // Nothing allocated: standard error is unbuffered.
        const std::string_view why = GetText(Text::kOutOfMemory);
        std::fprintf(stderr, "kestrup-cli: %.*s\n", static_cast<int>(why.size()), why.data());
        ::_exit(1);
    } catch (...) {
    }
    std::abort();
}

// The command line answered; main checks that what it wrote reached standard output.
int Main(int argc, char** argv) {
    platform::PrepareProcess();
    std::set_terminate(OnTerminate);
    // The C library's messages (strerror) in the user's language; numbers stay as C writes them.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    if (argc < 2) {
        std::fprintf(stderr, "kestrup-cli: %s\n%s\n",
                     std::string(GetText(Text::kNoCommand)).c_str(),
                     FormatText(Text::kTryHelp, {"kestrup-cli"}).c_str());
        return 2;
    }
    if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs(std::string(GetText(Text::kMainUsage)).c_str(), stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "-V") == 0 || std::strcmp(argv[1], "--version") == 0) {
        PrintVersion();
        return 0;
    }
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) == 0) {
            const int status = Run(command, std::vector<std::string>(argv + 2, argv + argc));
            // A run stopped by a signal ends by it once wound down; one that completed anyway
            // keeps its status 0.
            if (status != 0) {
                std::fflush(nullptr);
                CInterruptWatcher::RaiseTakenSignal();
            }
            return status;
        }
    }
    std::fprintf(stderr, "kestrup-cli: %s\n%s\n",
                 FormatText(Text::kUnknownCommand, {Printable(argv[1])}).c_str(),
                 FormatText(Text::kTryHelp, {"kestrup-cli"}).c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::CloseStandardOutput("kestrup-cli", Main(argc, argv));
}

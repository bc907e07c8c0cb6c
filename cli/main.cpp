#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cut_command.h"
#include "cli/join_command.h"
#include "cli/show_command.h"
#include "cli/verify_command.h"
#include "platform/process_setup.h"

namespace {

struct Command {
    const char* name;
    const char* summary;
    int (*run)(const std::vector<std::string>& args);
};

// Each subcommand parses the arguments after its name and returns the exit status.
constexpr Command kCommands[] = {
    {"cut", "cut files into numbered pieces and write their log file", RunCutCommand},
    {"join", "join the pieces that log files name into the files they were cut from",
     RunJoinCommand},
    {"show", "list what log files hold: the file, its pieces and their sizes", RunShowCommand},
    {"verify", "check the pieces of log files against their checksum files (cut --checksum)",
     RunVerifyCommand},
};

void PrintUsage(std::FILE* stream) {
    std::fputs("usage: kestrup-cli COMMAND [OPTION]... FILE...\n\ncommands:\n", stream);
    for (const Command& command : kCommands) {
        std::fprintf(stream, "  %-7s%s\n", command.name, command.summary);
    }
    std::fputs("\n'kestrup-cli COMMAND --help' describes a command.\n", stream);
}

}  // namespace

int main(int argc, char** argv) {
    platform::PrepareProcess();
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) == 0) {
            return command.run(std::vector<std::string>(argv + 2, argv + argc));
        }
    }
    std::fprintf(stderr, "kestrup-cli: unknown command '%s'\n\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}

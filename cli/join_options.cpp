#include "cli/join_options.h"

#include "cli/option_value.h"
#include "engine/path_rules.h"
#include "settings/stored_values.h"

JoinOptions DefaultJoinOptions() {
    JoinOptions options;
    options.writeDir =
        engine::NormalizeWriteDir(engine::kNativeStyle, settings::kAppendWriteDir.Get());
    return options;
}

ParseResult ParseJoinArguments(const std::vector<std::string>& args, JoinOptions& options,
                               std::string& error) {
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyFiles || arg.size() < 2 || arg[0] != '-') {
            options.logFiles.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") return ParseResult::kHelp;
        if (arg == "--yes") {
            options.yesToOverwrite = true;
            continue;
        }
        bool matched = false;
        if (!TakeOptionValue(args, i, "--out", options.writeDir, matched)) {
            error = "--out needs a value";
            return ParseResult::kUsageError;
        }
        if (!matched) {
            error = "unknown option " + arg;
            return ParseResult::kUsageError;
        }
    }
    if (options.logFiles.empty()) {
        error = "no LOG.kpl to join";
        return ParseResult::kUsageError;
    }
    return ParseResult::kRun;
}

std::string JoinUsage(const JoinOptions& defaults) {
    return "usage: kestrup-cli join [--out DIR] [--yes] LOG.kpl...\n"
           "\n"
           "Joins the pieces each log file names, in order, into the file it was cut from.\n"
           "The pieces are read from the log file's folder.\n"
           "\n"
           "  --out DIR    write the joined file into DIR; a relative DIR is made below the log\n"
           "               file's folder (now " +
           (defaults.writeDir.empty() ? std::string("none: the log file's folder")
                                      : defaults.writeDir) +
           ")\n"
           "  --yes        answer Yes when the joined file already exists\n"
           "  -h, --help   show this text\n"
           "\n"
           "Questions are asked on the terminal; without one, they are answered No or Cancel.\n"
           "When a piece is missing, put in its disk and press r to retry.\n"
           "Ctrl+C finishes the piece under way and ends the run.\n"
           "Exit status: 0 when every log file was joined completely, 1 when a run ended early\n"
           "or a log file could not be read, 2 for a usage error.\n";
}

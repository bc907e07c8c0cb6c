/*
 * Turns the arguments after "join" into a JoinOptions and builds the help text of that command.
 * The stored settings go in first, the parser's handlers then overwrite single fields, and the
 * checks that need the whole command line run once parsing is over.
 */
#include "cli/join_options.h"

#include "cli/argument_parser.h"
#include "cli/cli_texts.h"
#include "cli/cut_options.h"
#include "settings/job_settings_store.h"

JoinOptions DefaultJoinOptions() {
    JoinOptions options;
    options.settings = settings::StoredJoinSettings();
    return options;
}

ParseResult ParseJoinArguments(const std::vector<std::string>& args, JoinOptions& options,
                               std::string& error) {
    CArgumentParser parser;
    parser.AddFlag("--yes", [&] { options.yesToOverwrite = true; });
    AddSyncFlags(parser, options.settings.flush);
    AddProgressFlags(parser, options.progress);
    const auto out = [&](const std::string& value) -> std::string {
        options.settings.writeDir = value;
        return {};
    };
    parser.AddValue("--out", out);
    parser.AddValue("-o", out);
    AddMemoryValue(parser, options.settings.recoveryMemory);
    parser.AddValue("--name", [&](const std::string& value) -> std::string {
        options.name = value;
        return {};
    });
    // Help and parse errors leave here, before the check for files, so asking for help needs no
    // log file.
    if (const ParseResult result = parser.Parse(args, options.files, error);
        result != ParseResult::kRun) {
        return result;
    }
    if (options.files.empty()) {
        error = GetText(Text::kNoLogToJoin);
        return ParseResult::kUsageError;
    }
    // A folder named - is ./-.
    options.toStandardOutput = options.settings.writeDir == "-";
    // Cleared so that "-" is not taken for a folder: after --out - the folder is empty and
    // toStandardOutput is true.
    if (options.toStandardOutput) options.settings.writeDir.clear();
    // The name must be a single path component: "a/b", "." and ".." are refused, while an empty
    // one passes, as when --name is not given.
    if (options.name.find('/') != std::string::npos || options.name == "." ||
        options.name == "..") {
        error = FormatText(Text::kNameNotPath, {options.name});
        return ParseResult::kUsageError;
    }
    return ParseResult::kRun;
}

std::string JoinUsage(const JoinOptions& defaults) {
    const std::string& out = defaults.settings.writeDir;
    return FormatText(Text::kJoinUsage,
                      {out.empty() ? GetText(Text::kJoinOutNone) : std::string_view(out),
                       SyncUsage(defaults.settings.flush), ProgressUsage(), MemoryUsage()});
}

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/cut_options.h"
#include "cli/parse_result.h"
#include "engine/jobs/join_settings.h"

// What `kestrup-cli join` was asked to do.
struct JoinOptions {
    // --out sets its join folder, --sync and --no-sync its flush (default: the settings).
    JoinSettings settings;
    bool yesToOverwrite = false;
    ProgressOptions progress;
    // --out - (or -o -): the joined bytes go to standard output, and only they.
    bool toStandardOutput = false;
    // --name: the file a set of pieces joined without a log file is joined into.
    std::string name;
    // Log files, and pieces that name a set to join without one.
    std::vector<std::string> files;
};

// The options a plain `kestrup-cli join LOG` uses: the join folder the program saved.
JoinOptions DefaultJoinOptions();

// Fills options (already holding the defaults) from the arguments after "join"; error says
// what is wrong on kUsageError.
ParseResult ParseJoinArguments(const std::vector<std::string>& args, JoinOptions& options,
                               std::string& error);

std::string JoinUsage(const JoinOptions& defaults);

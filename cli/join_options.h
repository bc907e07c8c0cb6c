#pragma once

#include <string>
#include <vector>

#include "cli/parse_result.h"
#include "engine/output_flush.h"

// What `kestrup-cli join` was asked to do.
struct JoinOptions {
    std::string writeDir;
    bool yesToOverwrite = false;
    // --sync, --no-sync: when the joined file goes to the disk (default: the setting).
    COutputFlush::Mode flush = COutputFlush::Mode::kAutomatic;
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

#include "cli/parse_result.h"

#include <cstdio>

std::optional<int> ReportParse(ParseResult result, std::string_view command,
                               const std::string& usage, const std::string& error) {
    switch (result) {
        case ParseResult::kHelp:
            std::fputs(usage.c_str(), stdout);
            return 0;
        case ParseResult::kUsageError:
            std::fprintf(stderr, "kestrup-cli %.*s: %s\n\n%s", static_cast<int>(command.size()),
                         command.data(), error.c_str(), usage.c_str());
            return 2;
        case ParseResult::kRun:
            break;
    }
    return std::nullopt;
}

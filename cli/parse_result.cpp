#include "cli/parse_result.h"

#include <cstdio>

#include "cli/cli_texts.h"

std::optional<int> ReportParse(ParseResult result, std::string_view command,
                               const std::string& usage, const std::string& error) {
    switch (result) {
        case ParseResult::kHelp:
            std::fputs(usage.c_str(), stdout);
            return 0;
        case ParseResult::kUsageError:
            // One line and where to read more, as GNU's tools answer: the whole usage would
            // push the line that matters off the screen.
            std::fprintf(
                stderr, "kestrup-cli %.*s: %s\n%s\n", static_cast<int>(command.size()),
                command.data(), error.c_str(),
                FormatText(Text::kTryHelp, {"kestrup-cli " + std::string(command)}).c_str());
            return 2;
        case ParseResult::kRun:
            break;
    }
    return std::nullopt;
}

#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class ParseResult { kRun, kHelp, kUsageError };

// What a command does with its parsed arguments: the help on stdout (status 0), or the error
// and the way to the help on stderr (status 2); nullopt when the command is to run.
std::optional<int> ReportParse(ParseResult result, std::string_view command,
                               const std::string& usage, const std::string& error);

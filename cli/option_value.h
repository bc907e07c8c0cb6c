#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Takes the value of option name at args[i], as "--name=value" or "--name value" (then i moves
// past the value). matched tells whether args[i] was that option; false when its value is
// missing.
bool TakeOptionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
                     std::string& value, bool& matched);

enum class ParseResult { kRun, kHelp, kUsageError };

// What a command does with its parsed arguments: the help on stdout (status 0), or the error
// and the usage on stderr (status 2); nullopt when the command is to run.
std::optional<int> ReportParse(ParseResult result, std::string_view command,
                               const std::string& usage, const std::string& error);

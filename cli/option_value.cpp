/*
 * Matches one argument against an option that takes a value, and turns a parse result into output
 * and an exit status.
 */
#include "cli/option_value.h"

#include <cstdio>

bool TakeOptionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
                     std::string& value, bool& matched) {
    const std::string& arg = args[i];
    matched = false;
    if (arg == name) {
        matched = true;
        // matched is already true here, which lets the caller tell a missing value from another
        // option.
        if (i + 1 >= args.size()) return false;
        // The next argument is taken whatever it looks like, even "--yes". i stays on it, so the
        // caller's own step moves past.
        value = args[++i];
        return true;
    }
    // The size test keeps arg[name.size()] in range. "--outer" is not taken for "--out", while
    // "--out=" gives an empty value.
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
        arg[name.size()] == '=') {
        matched = true;
        value = arg.substr(name.size() + 1);
        return true;
    }
    return true;
}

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

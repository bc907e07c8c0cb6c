/*
 * Parse walks the words once and leaves each option to Match, which finds its entry and, where the
 * value is the next word, moves the index past it. The handlers run during that walk, so those of
 * earlier words have already taken effect when a later word fails or asks for help.
 */
#include "cli/argument_parser.h"

#include <utility>

#include "cli/cli_texts.h"
#include "cli/printable.h"

void CArgumentParser::AddFlag(std::string name, FlagHandler handler) {
    m_options.push_back({std::move(name), std::move(handler), nullptr});
}

void CArgumentParser::AddValue(std::string name, ValueHandler handler) {
    m_options.push_back({std::move(name), nullptr, std::move(handler)});
}

// error has to be empty on entry: after Match, text in it means a missing value, while nullptr
// without text means an unknown option.
ParseResult CArgumentParser::Parse(const std::vector<std::string>& args,
                                   std::vector<std::string>& operands, std::string& error) const {
    bool onlyOperands = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyOperands || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyOperands = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") return ParseResult::kHelp;
        std::string value;
        const Option* option = Match(args, i, value, error);
        if (!error.empty()) return ParseResult::kUsageError;
        if (!option) {
            // An option is the user's typing and may hold control bytes.
            error = FormatText(Text::kUnknownOption, {Printable(arg)});
            return ParseResult::kUsageError;
        }
        if (option->flag) {
            option->flag();
        } else {
            error = option->value(value);
            if (!error.empty()) return ParseResult::kUsageError;
        }
    }
    return ParseResult::kRun;
}

const CArgumentParser::Option* CArgumentParser::Match(const std::vector<std::string>& args,
                                                      std::size_t& i, std::string& value,
                                                      std::string& error) const {
    const std::string& arg = args[i];
    for (const Option& option : m_options) {
        if (arg == option.name) {
            // A flag matches only as a whole word; given a flag "--yes", "--yes=1" ends as an
            // unknown option.
            if (option.flag) return &option;
            if (i + 1 >= args.size()) {
                error = FormatText(Text::kNeedsValue, {option.name});
                return nullptr;
            }
            // The next word is taken whatever it looks like, even "--" or "--help".
            value = args[++i];
            return &option;
        }
        if (option.value && arg.size() > option.name.size() &&
            arg.compare(0, option.name.size(), option.name) == 0 &&
            arg[option.name.size()] == '=') {
            // For "--out=DIR" the name has 5 characters, the '=' is at index 5 and the value
            // starts at 6. "--out=" passes an empty value to the handler.
            value = arg.substr(option.name.size() + 1);
            return &option;
        }
    }
    return nullptr;
}

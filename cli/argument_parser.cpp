/*
 * Turns a command's words into handler calls and a list of operands. Parse walks the words by
 * index and settles operands, "--" and "-h" itself; other words go to Match, which resolves them
 * against m_options and may move the same index past a value. Match answers through its return
 * value, help and error together, so Parse has to look at error first, then at help, and only then
 * take a null option for an unknown one.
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

namespace {

// Not a handler of its own: a prefix of it is matched like any other option's, so that an
// abbreviation meets the same rules.
const std::string kHelp = "--help";

std::string Quoted(std::string_view name) {
    return "'" + Printable(name) + "'";
}

}  // namespace

// error must be empty on entry: Match leaves it alone on success, so old text would end the parse
// at the first option. Handlers already run and operands already appended stay so when a later
// word fails.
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
        if (arg == "-h") return ParseResult::kHelp;
        std::string value;
        bool help = false;
        const Option* option = Match(args, i, value, help, error);
        if (!error.empty()) return ParseResult::kUsageError;
        if (help) return ParseResult::kHelp;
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
                                                      bool& help, std::string& error) const {
    const std::string& arg = args[i];
    // Only a long option carries its value after '='; "-q=1" is no option at all.
    const bool isLong = arg.starts_with("--");
    const std::size_t equals = isLong ? arg.find('=') : std::string::npos;
    // For "--pie=4" equals is 5, so the name is "--pie" and the value later "4"; without '='
    // substr takes the whole word.
    const std::string name = arg.substr(0, equals);

    const auto byName = [&](const std::string& wanted) -> const Option* {
        for (const Option& option : m_options) {
            if (option.name == wanted) return &option;
        }
        return nullptr;
    };
    // As getopt_long: an exact name wins, else a prefix of exactly one long name stands for it.
    std::string found = name == kHelp || byName(name) ? name : std::string();
    // The length test keeps the bare "--" left of "--=x" from matching as a prefix of every long
    // name.
    if (found.empty() && isLong && name.size() > 2) {
        std::vector<std::string> candidates;
        if (kHelp.starts_with(name)) candidates.push_back(kHelp);
        for (const Option& option : m_options) {
            if (option.name.starts_with(name)) candidates.push_back(option.name);
        }
        if (candidates.size() > 1) {
            std::string names;
            for (const std::string& candidate : candidates) {
                names += (names.empty() ? "" : " ") + Quoted(candidate);
            }
            error = FormatText(Text::kAmbiguousOption, {Quoted(name), names});
            return nullptr;
        }
        if (candidates.size() == 1) found = candidates.front();
    }
    if (found.empty()) return nullptr;

    const Option* option = byName(found);
    const bool takesValue = option && option->value;
    // Tested before help is reported, so "--help=x" is an error and not a request for help.
    if (equals != std::string::npos && !takesValue) {
        error = FormatText(Text::kTakesNoValue, {Quoted(found)});
        return nullptr;
    }
    // A found name without an option can only be kHelp, which byName does not know.
    if (!option) {
        help = true;
        return nullptr;
    }
    if (!takesValue) return option;
    if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
        // The next word is taken whatever it looks like: "--out --text" gives the value "--text".
        value = args[++i];
    } else {
        error = FormatText(Text::kNeedsValue, {option->name});
        return nullptr;
    }
    return option;
}

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/parse_result.h"

// The words after a command's name, as every command reads them: options, each a flag or one
// taking a value ("--out DIR" or "--out=DIR"), and operands: any other word, "-" itself, and
// every word after "--". "-h" and "--help" end the parse with kHelp. A long option may be
// shortened to any prefix that names only it, as getopt_long allows. Each option's handler
// runs as its word is met, left to right; the first error ends the parse.
class CArgumentParser {
public:
    using FlagHandler = std::function<void()>;
    // Returns why the value is refused; empty when it is taken.
    using ValueHandler = std::function<std::string(const std::string& value)>;

    void AddFlag(std::string name, FlagHandler handler);
    void AddValue(std::string name, ValueHandler handler);

    // Operands are appended in order; error says what is wrong on kUsageError.
    ParseResult Parse(const std::vector<std::string>& args, std::vector<std::string>& operands,
                      std::string& error) const;

private:
    struct Option {
        std::string name;
        FlagHandler flag;    // set for a flag
        ValueHandler value;  // set for an option with a value
    };

    // The option args[i] names and, for one with a value, the value (i then moves past a value
    // given as the next word); nullptr for no option, or with help set for "--help". An
    // ambiguous prefix, a value given to a flag and a value missing at the end are errors.
    const Option* Match(const std::vector<std::string>& args, std::size_t& i, std::string& value,
                        bool& help, std::string& error) const;

    std::vector<Option> m_options;
};

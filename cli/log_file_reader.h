#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/argument_parser.h"

class CAppendFile;

// Hands each entry of a log file to a command as it is read: the target (its name and folders
// set, no entries kept) and the entry.
using LogEntryHandler = std::function<void(const CAppendFile& job, const std::string& entry)>;

// Reads the log file at path into a new join target, as the document opens one; with each,
// the entries go to it instead. nullptr when it cannot be opened or ends before its declared
// contents; error is then the message to show, which names the file.
std::unique_ptr<CAppendFile> ReadLogFile(const std::string& path, std::string& error,
                                         const LogEntryHandler& each = {});

// The arguments of a command over log files (LOG.kpl..., "--", -h/--help, and the options of
// parser) into logFiles; the exit status to end with at once when it is not to run.
std::optional<int> ParseLogFileArguments(const char* command, std::string_view usage,
                                         const std::vector<std::string>& args,
                                         const CArgumentParser& parser,
                                         std::vector<std::string>& logFiles);

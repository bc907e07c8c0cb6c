#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/argument_parser.h"

class CAppendFile;

// Reads the log file at path into a new join target, as the document opens one. nullptr when
// it cannot be opened or ends before its declared contents; error is then the message to show,
// which names the file.
std::unique_ptr<CAppendFile> ReadLogFile(const std::string& path, std::string& error);

// A command over log files (show, verify): parses args (LOG.kpl..., "--", -h/--help, and the
// options of parser), reads each log file and hands it to run, which returns its exit status
// (0 when what it checked is right). Exit status: the highest of them, 1 when a log file could
// not be read, 2 for a usage error.
int RunOnLogFiles(const char* command, const char* usage, const std::vector<std::string>& args,
                  const std::function<int(const CAppendFile&)>& run,
                  const CArgumentParser& parser = CArgumentParser());

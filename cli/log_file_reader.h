#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAppendFile;

// Reads the log file at path into a new join target, as the document opens one. nullptr when
// it cannot be opened or ends before its declared contents; error is then the message to show,
// which names the file.
std::unique_ptr<CAppendFile> ReadLogFile(const std::string& path, std::string& error);

// A command over log files (show, verify): parses args (LOG.kpl..., "--", -h/--help), reads
// each log file and hands it to run, which returns false when what it checked failed. Exit
// status: 0, 1 when a log file could not be read or run returned false, 2 for a usage error.
int RunOnLogFiles(const char* command, const char* usage, const std::vector<std::string>& args,
                  const std::function<bool(const CAppendFile&)>& run);

#pragma once

#include <memory>
#include <string>

class CAppendFile;

// Reads the log file at path into a new join target, as the document opens one. nullptr when
// it cannot be opened or ends before its declared contents; error is then the message to show.
std::unique_ptr<CAppendFile> ReadLogFile(const std::string& path, std::string& error);

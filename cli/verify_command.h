#pragma once

#include <string>
#include <vector>

// kestrup-cli verify: checks the pieces of log files against their checksum files.
int RunVerifyCommand(const std::vector<std::string>& args);

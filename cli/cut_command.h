#pragma once

#include <string>
#include <vector>

// `kestrup-cli cut`: args are the arguments after "cut". Returns the exit status.
int RunCutCommand(const std::vector<std::string>& args);

#pragma once

#include <string>
#include <vector>

// `kestrup-cli show`: args are the arguments after "show". Returns the exit status.
int RunShowCommand(const std::vector<std::string>& args);

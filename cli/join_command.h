#pragma once

#include <string>
#include <vector>

// `kestrup-cli join`: args are the arguments after "join". Returns the exit status.
int RunJoinCommand(const std::vector<std::string>& args);

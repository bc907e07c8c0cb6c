#pragma once

#include <string>
#include <vector>

// kestrup-cli repair: rebuilds the missing or damaged pieces of sets from their recovery data.
int RunRepairCommand(const std::vector<std::string>& args);

#pragma once

#include <cstddef>
#include <string>

// Facts about the running program and its system.
namespace platform {

// The full path of the program's own executable; empty if it cannot be read.
std::string GetModulePath();

// The kernel's major version (6 for "6.1.0-18-amd64"); 0 if it cannot be read.
int GetOsMajorVersion();

// The CPUs this process may run on (its affinity mask, as taskset or a container sets it), at
// least 1; the online CPUs when the mask cannot be read.
unsigned GetUsableCpuCount();

// How many files this process may hold open at once (its soft limit); SIZE_MAX when there is
// no limit or it cannot be read.
std::size_t GetOpenFileLimit();

// Whether a process of this id is running (or may be: one of another user's counts).
bool IsProcessRunning(long pid);

}  // namespace platform

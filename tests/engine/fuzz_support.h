#pragma once

#include <string>

// What the fuzz targets share: how they stop, and where they keep their files.
namespace fuzz_support {

// Prints what went wrong and aborts, which libFuzzer reports as a crash with its input.
[[noreturn]] void Fail(const std::string& what);

// A folder in memory where the system has one (/dev/shm), else the usual temporary folder: a
// join ends by flushing its file system, which on a disk costs more than the join.
std::string FastTempRoot();

}  // namespace fuzz_support

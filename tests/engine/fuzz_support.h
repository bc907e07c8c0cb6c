#pragma once

#include <map>
#include <string>
#include <vector>

// What the fuzz targets share: how they stop, and where they keep their files.
namespace fuzz_support {

// Prints what went wrong and aborts, which libFuzzer reports as a crash with its input.
[[noreturn]] void Fail(const std::string& what);

// A folder in memory where the system has one (/dev/shm), else the usual temporary folder: a
// join ends by flushing its file system, which on a disk costs more than the join.
std::string FastTempRoot();

// A file's bytes, never through a link; fails when it cannot be read.
std::string ReadFile(const std::string& path);

// The files of a folder with their bytes; anything else in it fails, but for the subfolders
// allowed (listed with no bytes).
std::map<std::string, std::string> ListFiles(const std::string& folder,
                                             const std::vector<std::string>& subfolders = {});

}  // namespace fuzz_support
